/*
 * Turns its own rigid body non-kinematic on any contact; nothing here makes it kinematic again.
 */
#include "game/presentation/ConeTip.hpp"

#include "engine/ScriptInfo.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

BP_REGISTER_SCRIPT(ConeTip);

void ConeTip::Describe(ScriptInfo&) {}

void ConeTip::OnCollisionEnter(const Contact&) {
  if (auto body = ComponentRef<RigidBody>()) body->isKinematic = false;
}

}  // namespace bp
