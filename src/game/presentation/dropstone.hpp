// A zone that lets a hanging stone fall when a vehicle tagged "Player" drives in.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class dropstone : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;

  Ref<RigidBody> stone;  // kinematic in the scene: it hangs until released
};

}  // namespace bp
