// The main menu: first-run defaults of the saved progress, the sound slider every frame, and
// the fifteen named buttons answered through one handler and a fixed table.
#pragma once

#include <string>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class Main_Controller : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  // --- button handlers
  void All_mainbtnController(std::string btnname);  // every named button; unknown names: click only
  void loadscene(std::string levelname);            // a control naming its target scene
  void busad();                                     // cross-promotion store pages
  void armybusad();
  void carparkad();
  void truckad();

  // --- timed
  DelayedSequence Delay();                          // exit confirmation: interstitial, then the panel
  DelayedSequence loadsceneleve(std::string scenename);  // background load, polled every frame

  Ref<SceneObject> adLoading;
  Ref<SceneObject> exitpannel;
  Ref<SceneObject> settingpannel;
  Ref<SceneObject> steeringglow;
  Ref<SceneObject> leftrightglow;
  Ref<SceneObject> loadingPanel;
  Ref<SoundSource> btnclicksound;
  Ref<Slider> soundslider;

  // Outgoing links, set in the scene.
  std::string privacyurl;
  std::string rateusurl;
  std::string moregamesurl;
  std::string busadurl;
  std::string armybusadurl;
  std::string carparkadurl;
  std::string truckadurl;
};

}  // namespace bp
