// The settings panel's five volume sliders (master, engine, effects, ambience, UI). They show
// the player's mix when the scene starts and set it while they move; the program keeps the mix
// in the settings file. The game's global volume (the sound slider) stays above all five.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Components.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;

class VolumePanel : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  Ref<Slider> master, engine, effects, ambience, ui;  // any may be left out
};

}  // namespace bp
