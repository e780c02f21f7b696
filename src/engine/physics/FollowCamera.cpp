/*
 * Eases the camera towards a spot behind and above its target, then aims it from where it ended up
 * at a point above the target.
 */
#include "engine/physics/FollowCamera.hpp"

#include <cmath>

#include "engine/GameClock.hpp"
#include "engine/Host.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(FollowCamera);

void FollowCamera::Describe(ScriptInfo& s) {
  s.Field("distance", &FollowCamera::distance);
  s.Field("height", &FollowCamera::height);
  s.Field("lookHeight", &FollowCamera::lookHeight);
  s.Field("damping", &FollowCamera::damping);
  s.Field("target", &FollowCamera::target);
}

void FollowCamera::LateUpdate() {
  // Without an active vehicle to take up, the camera stays where it is.
  if (!target || !target->activeInHierarchy()) {
    SceneObject* found = physics().ActiveVehicle();
    if (!found) return;
    target = found->ref();
  }
  float dt = clock().deltaTime();
  if (dt <= 0) return;
  Vec3 fwd = target->rotation().Forward();
  // Dropping the vertical part keeps the distance and height steady when the vehicle pitches.
  fwd = Normalize(Vec3{fwd.x, 0, fwd.z});
  Vec3 want = target->position() - fwd * distance + Vec3{0, height, 0};
  // The exponential makes the easing independent of frame rate: damping 4 and a 0.1 s frame give 1
  // - exp(-0.4), about 0.33 of the way.
  float k = 1 - std::exp(-damping * dt);
  Vec3 pos = Lerp(object().position(), want, k);
  object().SetPosition(pos);
  Vec3 look = target->position() + Vec3{0, lookHeight, 0} - pos;
  float yaw = std::atan2(look.x, look.z);
  float pitch = -std::atan2(look.y, std::hypot(look.x, look.z));
  object().SetRotation(Quat::AxisAngle({0, 1, 0}, yaw) * Quat::AxisAngle({1, 0, 0}, pitch));
}

}  // namespace bp
