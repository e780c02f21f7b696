// The level list: opens the panel of the stored mode, and a level button stores the level
// and launches the mode's gameplay scene behind an interstitial.
#pragma once

#include <string>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"
#include "engine/store/StoreKey.hpp"

namespace bp {

class ScriptInfo;

class level_Controller : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;

  // --- button handlers: the level index (from 0) is set on each level button
  void allbtn_number(int number);  // mode 1
  void mode2levelbtn(int modeno);  // mode 2
  void mode3levelbtn(int desno);   // mode 3
  void mode4levelbtn(int Mounno);  // mode 4
  void Back();

  // --- launch sequences, one per mode: 1 s to the interstitial, 2 s more to the scene
  DelayedSequence Delay();
  DelayedSequence snowDelay();
  DelayedSequence desertDelay();
  DelayedSequence mountainDelay();

  Ref<SceneObject> mode1pannel;
  Ref<SceneObject> mode2pannel;
  Ref<SceneObject> mode3pannel;
  Ref<SceneObject> mode4pannel;
  Ref<SceneObject> loadingpannel;
  Ref<SceneObject> adLoading;
  Ref<SoundSource> btnclick;

 private:
  void ChooseLevel(StoreKey<int32_t> levelKey, int index, DelayedSequence launch);
  DelayedSequence Launch(std::string scene);
};

}  // namespace bp
