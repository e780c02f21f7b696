// A splash where the player's vehicle meets the water this sits on. It only shows; touching
// water fails the run through the contact rules.
#pragma once

#include "engine/Behaviour.hpp"

namespace bp {

class ScriptInfo;

class WaterSplash : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;
};

}  // namespace bp
