// The finish cue: when the player's vehicle enters the finish zone this sits on, confetti
// bursts over the bay, fireworks go off above it, and the camera circles the parked vehicle.
// It only shows; the contact rules decide the run.
#pragma once

#include "engine/Behaviour.hpp"

namespace bp {

class ScriptInfo;

class FinishCue : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;

  float orbitSeconds = 4;  // how long the camera circles the finish
  bool cued = false;       // once per run: the vehicle stays inside once parked
};

}  // namespace bp
