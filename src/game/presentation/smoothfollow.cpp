/*
 * Each late update picks the target from the saved vehicle index, eases yaw and height towards it,
 * places the camera behind it, shortens that placement if something blocks the view, and finally
 * aims at the target. The eased values are read back from the camera's own pose, so that pose is
 * the only state carried between frames.
 */
#include "game/presentation/smoothfollow.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameClock.hpp"
#include "engine/Host.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(smoothfollow);

void smoothfollow::Describe(ScriptInfo& s) {
  s.Field("target", &smoothfollow::target);
  s.Field("distance", &smoothfollow::distance);
  s.Field("height", &smoothfollow::height);
  s.Field("heightDamping", &smoothfollow::heightDamping);
  s.Field("rotationDamping", &smoothfollow::rotationDamping);
  s.Field("player", &smoothfollow::player);
  s.Field("distances", &smoothfollow::distances);
  s.Field("heights", &smoothfollow::heights);
  s.Field("roof", &smoothfollow::roof);
}

float smoothfollow::Interpolate(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// The difference is wrapped to the range -180 to 180 first: from 350 to 10 it is 20, not -340, so
// t = 0.5 gives 360. The result may lie outside 0 to 360.
float smoothfollow::InterpolateAngle(float a, float b, float t) {
  float d = b - a;
  d = d - 360.0f * std::floor(d / 360.0f);
  if (d > 180.0f) d -= 360.0f;
  return a + d * std::clamp(t, 0.0f, 1.0f);
}

float smoothfollow::Yaw360(Quat q) {
  float y = q.Yaw();
  return y < 0 ? y + 360.0f : y;
}

Quat smoothfollow::LookRotation(Vec3 from, Vec3 to) {
  Vec3 f = Normalize(to - from);
  if (Length(f) < 1e-6f) return {};
  // Yaw is measured from +z towards +x, so a direction of (1, 0, 0) gives a quarter turn.
  float yaw = std::atan2(f.x, f.z);
  float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f));  // positive pitch looks down
  return Quat::AxisAngle({0, 1, 0}, yaw) * Quat::AxisAngle({1, 0, 0}, pitch);
}

void smoothfollow::LateUpdate() {
  int v = progress().Get(keys::Vehicle);
  // An index outside the list leaves the target empty, and the camera then keeps its last pose.
  target = (v >= 0 && size_t(v) < player.size()) ? player[size_t(v)] : Ref<SceneObject>{};
  if (!target) return;

  SceneObject& self = object();
  const float dt = clock().deltaTime();
  const Vec3 targetPos = target->position();

  const size_t i = size_t(v);
  const float away = i < distances.size() ? distances[i] : distance;
  const float up = i < heights.size() ? heights[i] : height;

  float wantedYaw = Yaw360(target->rotation());
  float wantedHeight = targetPos.y + up;
  float currentYaw = Yaw360(self.rotation());
  float currentHeight = self.position().y;

  // Closes a share of the gap each frame: a damping of 3 at 0.02 s covers 6%. The clamp on t stops
  // a long frame from overshooting.
  currentYaw = InterpolateAngle(currentYaw, wantedYaw, rotationDamping * dt);
  currentHeight = Interpolate(currentHeight, wantedHeight, heightDamping * dt);

  Quat turn = Quat::AxisAngle({0, 1, 0}, currentYaw * kDegToRad);
  Vec3 pos = targetPos - turn.Rotate({0, 0, 1}) * away;
  pos.y = currentHeight;
  if (roof > 0) {
    // From above the roof, so the vehicle itself is never in the way.
    Vec3 from = targetPos + Vec3{0, roof, 0};
    if (auto hit = host().physics().Raycast(from, pos)) {
      Vec3 back = pos - from;
      float len = Length(back);
      // Steps back from the hit towards the roof by 0.5, or by the whole hit distance when that is
      // shorter, so the camera never passes the ray's start.
      if (len > 1e-3f) pos = hit->point - back * (std::min(0.5f, Length(hit->point - from)) / len);
    }
  }
  self.SetPosition(pos);
  self.SetRotation(LookRotation(pos, targetPos));
}

}  // namespace bp
