// Makes one object blink, half a second off and half a second on, for as long as the scene
// runs (in game time: it holds still while the game is frozen).
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class indicatorscript : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  DelayedSequence waitnewscene();  // one blink, then the next

  Ref<SceneObject> indicator;
};

}  // namespace bp
