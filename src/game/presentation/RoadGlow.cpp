#include "game/presentation/RoadGlow.hpp"

#include <cmath>

#include "engine/GameClock.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleComponents.hpp"

namespace bp {

BP_REGISTER_SCRIPT(RoadGlow);

void RoadGlow::Describe(ScriptInfo& s) {
  s.Runtime("vehicle", &RoadGlow::vehicle);
}

namespace {
// The shortest turn that takes direction a onto direction b (both of length 1).
Quat Between(Vec3 a, Vec3 b) {
  Vec3 c = Cross(a, b);
  return Normalize(Quat{c.x, c.y, c.z, 1 + Dot(a, b)});
}
}  // namespace

void RoadGlow::Start() {
  SceneObject& self = object();
  offset_ = self.localPosition();
  turn_ = self.localRotation();
  for (SceneObject* o = self.parent(); o; o = o->parent())
    if (o->Get<DrivableVehicle>()) {
      vehicle = Ref<DrivableVehicle>(self.ref().table(), o->handle());
      break;
    }
}

void RoadGlow::LateUpdate() {
  SceneObject* parent = object().parent();
  if (!parent || !vehicle || vehicle->wheels.size() < 4) return;
  // The road: the plane through the first two axles' wheels, lowered by their radius. Each
  // wheel bounces on its own spring by a centimetre or so, which across a 2 m axle would rock a
  // 48 m beam's far end by a hand's width: the plane is followed over a fifth of a second.
  const auto& w = vehicle->wheels;
  Vec3 along = (w[0].position + w[1].position) - (w[2].position + w[3].position);
  Vec3 across = (w[0].position + w[2].position) - (w[1].position + w[3].position);
  Vec3 up = Normalize(Cross(along, across));
  if (up.y < 0) up = up * -1.0f;
  Vec3 road = (w[0].position + w[1].position + w[2].position + w[3].position) * 0.25f -
              up * ((w[0].radius + w[1].radius + w[2].radius + w[3].radius) * 0.25f);
  if (!placed_) {
    up_ = up;
    road_ = road;
    placed_ = true;
  } else {
    float k = 1 - std::exp(-clock().deltaTime() / 0.2f);
    up_ = Normalize(Lerp(up_, up, k));
    road_ = Lerp(road_, road, k);
  }
  if (up_.y < 0.5f) return;  // on its side: no road under the wheels to lie on
  // The parent's pose brought down into that plane: its heading kept, its tilt taken off.
  Quat flat = Between(parent->rotation().Up(), up_) * parent->rotation();
  Vec3 origin = parent->position() - up_ * Dot(up_, parent->position() - road_);
  object().SetPosition(origin + flat.Rotate(offset_));
  object().SetRotation(flat * turn_);
}

}  // namespace bp
