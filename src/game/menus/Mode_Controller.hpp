// The parking-mode chooser: stores the chosen mode (1..4) and opens its level list.
#pragma once

#include <string>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class Mode_Controller : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;

  // --- button handlers
  void Modebtn1();
  void Modebtn2();
  void Modebtn3();
  void Modebtn4();
  void backbtn();
  void busad();       // cross-promotion store pages
  void bikestunts();

  Ref<SoundSource> btnmusic;
  std::string busadurl;       // carries its install-referrer parameter
  std::string bikestuntsurl;

 private:
  void ChooseMode(int mode);
};

}  // namespace bp
