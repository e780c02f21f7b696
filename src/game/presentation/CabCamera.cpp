/*
 * Each frame the camera's pose is rebuilt from the vehicle the saved index selects; with no such
 * vehicle it stays where it was.
 */
#include "game/presentation/CabCamera.hpp"

#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(CabCamera);

void CabCamera::Describe(ScriptInfo& s) {
  s.Field("player", &CabCamera::player);
  s.Field("seats", &CabCamera::seats);
  s.Field("pitch", &CabCamera::pitch);
}

void CabCamera::LateUpdate() {
  int v = progress().Get(keys::Vehicle);
  if (v < 0 || size_t(v) >= player.size() || !player[size_t(v)]) return;
  SceneObject& vehicle = *player[size_t(v)];
  Vec3 seat = size_t(v) < seats.size() ? seats[size_t(v)] : Vec3{0, 2.2f, 0};
  Quat facing = vehicle.rotation();
  object().SetPosition(vehicle.position() + facing.Rotate(seat));
  // Multiplied on the right, the pitch tilts about the vehicle's own sideways axis, whatever its
  // heading or slope.
  object().SetRotation(facing * Quat::AxisAngle({1, 0, 0}, pitch * kDegToRad));
}

}  // namespace bp
