// The settings panel's steering sensitivity slider (0.2 .. 3 times; a track from 0 to 3, whose
// knob is kept at 0.2 or more). It shows the player's sensitivity when the panel first opens and
// sets it while it moves, in steps of 0.1; its label shows the value ("1.5×"). The window's controls use it from the next frame on, and the program
// keeps it in the settings file.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Components.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;

class SteeringSensitivity : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  static constexpr float kLeast = 0.2f, kMost = 3.0f;  // what the settings file accepts

  Ref<Slider> slider;
  Ref<TextLabel> valueLabel;  // may be left out

 private:
  float shown_ = -1;  // the slider's value as this script last saw or set it
};

}  // namespace bp
