/*
 * Each frame multiplies a small yaw onto the left of the local rotation, so a tilted object still
 * turns about its parent's vertical.
 */
#include "game/menus/Turntable.hpp"

#include "engine/GameClock.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(Turntable);

void Turntable::Describe(ScriptInfo& s) { s.Field("speed", &Turntable::speed); }

void Turntable::Update() {
  SceneObject& o = object();
  o.SetLocalRotation(Quat::Euler({0, speed * clock().deltaTime(), 0}) * o.localRotation());
}

}  // namespace bp
