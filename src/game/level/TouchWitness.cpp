/*
 * Turns a contact tagged "Water" into a Touch record. Trigger and solid contacts both lead to
 * Witness, which treats the vehicle and the other object as rotated boxes and finds the body's
 * point nearest the other. That point, taken back into the body's frame, gives the part's name,
 * and the other object's name gives the thing's.
 */
#include "game/level/TouchWitness.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GameClock.hpp"
#include "engine/SceneObject.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

BP_REGISTER_SCRIPT(TouchWitness);

namespace {

struct Box {
  Vec3 center;  // in the world
  Quat rotation;
  Vec3 half;
};

Vec3 Clamp(Vec3 p, Vec3 half) {
  return {std::clamp(p.x, -half.x, half.x), std::clamp(p.y, -half.y, half.y),
          std::clamp(p.z, -half.z, half.z)};
}

// The point of box a nearest box b, by projecting back and forth a few times.
Vec3 NearestPoint(const Box& a, const Box& b) {
  // Starts at b's centre; each round clamps the point to a in a's frame, then that result to b in
  // b's frame, which draws the pair together. The fourth point on a is the answer.
  Vec3 p = b.center;
  for (int i = 0; i < 4; ++i) {
    Vec3 onA = a.center + a.rotation.Rotate(Clamp(a.rotation.Conjugate().Rotate(p - a.center), a.half));
    p = b.center + b.rotation.Rotate(Clamp(b.rotation.Conjugate().Rotate(onA - b.center), b.half));
    if (i == 3) return onA;
  }
  return p;
}

// The world scale along axis c, as the length of that column of the matrix.
float ColumnLength(const Mat4& m, int c) {
  return std::sqrt(m.at(0, c) * m.at(0, c) + m.at(1, c) * m.at(1, c) + m.at(2, c) * m.at(2, c));
}

}  // namespace

void TouchWitness::Describe(ScriptInfo&) {}

void TouchWitness::OnTriggerEnter(const Contact& contact) {
  if (contact.tag == "Water") Witness(contact.other);
}

void TouchWitness::OnCollisionEnter(const Contact& contact) {
  if (contact.tag == "Water") Witness(contact.other);
}

void TouchWitness::Witness(SceneObject& other) {
  const SceneObject& self = object();
  VehicleSettings s;
  if (auto* dv = self.Get<DrivableVehicle>()) s = VehicleSettings::FromPreset(dv->preset).value_or(s);
  // The vehicle's position is taken as road level, so the box centre is raised by the clearance
  // plus half the body's height.
  Box body{self.position() + self.rotation().Rotate({0, s.groundClearance + s.halfExtents.y, s.bodyOffset}),
           self.rotation(), s.halfExtents};
  // Without a collider, the other object counts as a box 0.5 by 0.8 by 0.5 about its position.
  Box thing{other.position(), other.rotation(), {0.25f, 0.4f, 0.25f}};
  if (auto* c = other.Get<Collider>()) {
    Mat4 m = other.WorldMatrix();
    thing.center = m.TransformPoint(c->center);
    thing.half = Scale(c->size * 0.5f, {ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)});
  }
  Touch t;
  t.point = NearestPoint(body, thing);
  Vec3 local = self.rotation().Conjugate().Rotate(t.point - body.center);
  t.part = PartName(local, s.halfExtents);
  t.thing = ThingName(other.name());
  t.time = clock().time();
  touches.push_back(std::move(t));
}

std::string TouchWitness::PartName(Vec3 local, Vec3 half) {
  // The last two metres (a third of a short body) at either end count as its front or rear.
  float endZone = std::min(2.0f, half.z * 0.66f);
  // With half.z 4.5 the front begins at 2.5; with 1.5 the zone is 0.99 and it begins at 0.51. The
  // zones cannot overlap.
  bool front = local.z > half.z - endZone, rear = local.z < -half.z + endZone;
  bool left = local.x < -half.x * 0.5f, right = local.x > half.x * 0.5f;
  std::string side = left ? "left" : right ? "right" : "";
  if (front || rear) {
    std::string end = front ? "front" : "rear";
    return side.empty() ? end : end + " " + side + " corner";
  }
  return side.empty() ? "underside" : side + " side";
}

std::string TouchWitness::ThingName(const std::string& n) {
  // Matches only at the start of the name: "Cone3" is a cone, "BigCone" an obstacle.
  auto starts = [&](const char* p) { return n.rfind(p, 0) == 0; };
  if (starts("Cone")) return "a cone";
  if (starts("Barrier") || n == "End") return "a barrier";
  if (starts("Pool") || starts("Water")) return "the water";
  if (starts("Car") || starts("Parked")) return "a parked car";
  if (starts("Bank") || starts("Snow")) return "a snowbank";
  if (starts("Ice")) return "the ice";
  if (starts("Rock")) return "a rock";
  if (starts("Cactus")) return "a cactus";
  return "an obstacle";
}

}  // namespace bp
