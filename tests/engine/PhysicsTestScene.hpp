// Small physics scenes shared by the physics and vehicle tests: a road, boxes, zones, and a
// bus that can be driven to a point.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Vehicle.hpp"

namespace bp::testing {

constexpr uint64_t kRoadId = 1;
constexpr uint64_t kBusId = 2;

inline BodyId AddRoad(PhysicsWorld& w) {
  BodySettings s;
  s.shapes[0].kind = ShapeKind::Plane;
  s.friction = 1.0f;
  s.userId = kRoadId;
  return w.AddBody(s);
}

inline BodySettings BoxSettings(Vec3 centre, Vec3 half, uint64_t userId, float mass = 0) {
  BodySettings s;
  s.shapes[0].halfExtents = half;
  s.position = centre;
  s.mass = mass;
  s.userId = userId;
  return s;
}

inline BodyId AddBox(PhysicsWorld& w, Vec3 centre, Vec3 half, uint64_t userId, float mass = 0) {
  return w.AddBody(BoxSettings(centre, half, userId, mass));
}

// A trigger across the road from y -0.2 to `top`. Low zones (top under the wheel mounts, ~0.66 m)
// are the hard case: wheel rays enter them through their top on the way to the road.
inline BodyId AddZone(PhysicsWorld& w, float zFrom, float zTo, uint64_t userId, float top = 0.5f) {
  BodySettings s = BoxSettings({0, (top - 0.2f) / 2, (zFrom + zTo) / 2},
                               {4, (top + 0.2f) / 2, (zTo - zFrom) / 2}, userId);
  s.trigger = true;
  return w.AddBody(s);
}

inline VehicleSettings CityBus() {
  return *VehicleSettings::FromPreset("CityBus");
}

// Steps the world and keeps every begin of every step.
struct Recorder {
  PhysicsWorld& world;
  std::vector<ContactBegin> begins;
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      world.Step();
      for (const ContactBegin& c : world.TakeBegins()) begins.push_back(c);
    }
  }
  int CountWith(uint64_t userId) const {
    return int(std::count_if(begins.begin(), begins.end(), [&](const ContactBegin& c) {
      return c.userA == userId || c.userB == userId;
    }));
  }
};

// Drives straight along the bus's own heading until its pose passes `z` (going forwards or
// backwards), holding a walking-to-town speed; returns the steps taken (or -1 if it never got
// there).
inline int DriveToZ(Vehicle& bus, Recorder& rec, float z, float kmh = 15, int maxSteps = 3000) {
  bool forwards = z > bus.Pose().position.z;
  for (int i = 0; i < maxSteps; ++i) {
    float pz = bus.Pose().position.z;
    if (forwards ? pz >= z : pz <= z) return i;
    float speed = forwards ? bus.SpeedKmh() : -bus.SpeedKmh();
    float pedal = speed < kmh ? 0.6f : 0.0f;
    bus.SetInput(forwards ? pedal : -pedal, 0, 0);
    rec.Step();
  }
  return -1;
}

}  // namespace bp::testing
