// On the free-drive vehicle: each pick-up tagged "Checkpoint" driven through adds 10 seconds
// and hides; the one taken before comes back, so one pick-up is never taken twice in a row.
#pragma once

#include "game/level/FreeMode.hpp"
#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class FreeModePlayer : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;

  Ref<FreeMode> game;    // whose totalSeconds the pick-ups raise
  Ref<SceneObject> old;  // the pick-up taken last
};

}  // namespace bp
