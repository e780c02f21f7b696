#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "PhysicsTestScene.hpp"
#include "engine/physics/Vehicle.hpp"

namespace bp {
namespace {

using testing::AddBox;
using testing::AddRoad;
using testing::AddZone;
using testing::CityBus;
using testing::kBusId;
using testing::Recorder;

float Yaw(Vec3 v) {
  return std::atan2(v.x, v.z);
}
float Wrap(float a) {
  return std::remainder(a, 2 * kPi);
}

// Holds a target speed with the pedals of the gear's own direction (the throttle axis only).
float SpeedPedal(const Vehicle& v, float targetKmh, bool backwards) {
  float speed = backwards ? -v.SpeedKmh() : v.SpeedKmh();
  float pedal = std::clamp(0.25f * (targetKmh - speed), -1.0f, 1.0f);
  if (targetKmh <= 0 && std::fabs(speed) < 1.2f) pedal = 0;  // let the standstill hold take over
  return backwards ? -pedal : pedal;
}

// Pure pursuit on the rear axle (the point that never slides sideways), forwards or backwards.
struct Pursuit {
  std::vector<Vec3> path;  // polyline on the road, in driving order
  float lookAhead = 6;

  Vec3 Goal(Vec3 from) const {
    // The nearest point on the path, then lookAhead metres further along it.
    std::size_t seg = 0;
    float best = 1e30f, t = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      Vec3 d = path[i + 1] - path[i];
      float u = std::clamp(Dot(from - path[i], d) / Dot(d, d), 0.0f, 1.0f);
      float dist = Distance(from, path[i] + d * u);
      if (dist < best) best = dist, seg = i, t = u;
    }
    float left = lookAhead;
    Vec3 p = path[seg] + (path[seg + 1] - path[seg]) * t;
    for (std::size_t i = seg; i + 1 < path.size(); ++i) {
      float len = Distance(p, path[i + 1]);
      if (len >= left) return p + Normalize(path[i + 1] - p) * left;
      left -= len;
      p = path[i + 1];
    }
    return path.back();
  }

  float Steer(const Vehicle& v, bool backwards) const {
    Vec3 rear = (v.WheelPose(2).position + v.WheelPose(3).position) * 0.5f;
    rear.y = 0;
    Vec3 heading = v.Pose().rotation.Forward();
    Vec3 travel = backwards ? -heading : heading;
    Vec3 to = Goal(rear) - rear;
    float alpha = Wrap(Yaw(to) - Yaw(travel));
    float curvature = 2 * std::sin(alpha) / std::max(Length(to), 0.1f);
    float wheel = std::atan(curvature * v.Settings().wheelbase);
    // Backwards, the same wheel angle swings the rear the other way.
    return (backwards ? -wheel : wheel) / (v.Settings().steeringLock * kDegToRad);
  }
};

struct PresetRun {
  float circle = 0;      // diameter swept by the outer front wheel at full lock, m
  float topKmh = 0;      // highest speed at full throttle
  float reverseKmh = 0;  // highest backward speed at full reverse
  float tapStop = 0;     // metres to a standstill after a quarter-second brake tap at 5 km/h
};

PresetRun RunPreset(const VehicleSettings& s) {
  PresetRun r;
  {
    PhysicsWorld w;
    AddRoad(w);
    Vehicle v(w, s, {}, {}, kBusId);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (int i = 0; i < 50 * 60; ++i) {
      v.SetInput(v.SpeedKmh() < 8 ? 0.5f : 0.0f, 1, 0);
      w.Step();
      if (i < 20 * 60) continue;  // a full circle after the wheels reached lock
      Vec3 p = v.WheelPose(0).position;
      lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
      lo[1] = std::min(lo[1], p.z), hi[1] = std::max(hi[1], p.z);
    }
    r.circle = (hi[0] - lo[0] + hi[1] - lo[1]) / 2;
  }
  {
    PhysicsWorld w;
    AddRoad(w);
    Vehicle v(w, s, {}, {}, kBusId);
    for (int i = 0; i < 90 * 60; ++i) {
      v.SetInput(1, 0, 0);
      w.Step();
      r.topKmh = std::max(r.topKmh, v.SpeedKmh());
    }
    for (int i = 0; i < 60 * 60; ++i) {
      v.SetInput(-1, 0, 0);
      w.Step();
      r.reverseKmh = std::max(r.reverseKmh, -v.SpeedKmh());
    }
  }
  {
    PhysicsWorld w;
    AddRoad(w);
    Vehicle v(w, s, {}, {}, kBusId);
    for (int i = 0; i < 20 * 60; ++i) {
      v.SetInput(SpeedPedal(v, 5, false), 0, 0);
      w.Step();
    }
    float z = v.Pose().position.z;
    for (int i = 0; i < 15; ++i) {
      v.SetInput(0, 0, 1);
      w.Step();
    }
    for (int i = 0; i < 120; ++i) {
      v.SetInput(0, 0, 0);
      w.Step();
    }
    r.tapStop = std::fabs(v.SpeedKmh()) < 0.05f ? v.Pose().position.z - z : 1e9f;
  }
  return r;
}

TEST(Vehicle, PresetsDriveLikeHeavyVehicles) {
  for (const std::string& name : VehicleSettings::PresetNames()) {
    SCOPED_TRACE(name);
    VehicleSettings s = *VehicleSettings::FromPreset(name);
    EXPECT_EQ(VehicleSettings::Validate(s), "");
    PresetRun r = RunPreset(s);
    EXPECT_GE(r.circle, 19.0f);
    EXPECT_LE(r.circle, 26.0f);
    EXPECT_LE(r.topKmh, s.topSpeed);
    EXPECT_GE(r.topKmh, 0.9f * s.topSpeed);
    EXPECT_LE(r.reverseKmh, s.reverseTopSpeed);
    EXPECT_GE(r.reverseKmh, 0.9f * s.reverseTopSpeed);
    EXPECT_GT(r.tapStop, 0.0f);
    EXPECT_LE(r.tapStop, 0.5f);
  }
  EXPECT_FALSE(VehicleSettings::FromPreset("Bicycle"));
  EXPECT_FALSE(VehicleSettings::FromPreset("citybus"));  // names are exact
}

// Steps with one input held and returns the vehicle for chained checks.
void Hold(PhysicsWorld& w, Vehicle& v, float throttle, float steer, float brake, int steps) {
  for (int i = 0; i < steps; ++i) {
    v.SetInput(throttle, steer, brake);
    w.Step();
  }
}

TEST(Vehicle, GearChangesOnlyNearAStandstill) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  Hold(w, v, 1, 0, 0, 300);
  ASSERT_GT(v.SpeedKmh(), 15);
  Hold(w, v, -1, 0, 0, 20);  // moving forwards, reverse pedal brakes
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Drive);
  EXPECT_GT(v.SpeedKmh(), 5);
  Hold(w, v, -1, 0, 0, 300);  // ... stops, then backs away in Reverse
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Reverse);
  EXPECT_LT(v.SpeedKmh(), -5);
  Hold(w, v, 1, 0, 0, 20);  // moving backwards, forward pedal brakes
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Reverse);
  Hold(w, v, 1, 0, 0, 300);  // ... stops, then drives off in Drive
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Drive);
  EXPECT_GT(v.SpeedKmh(), 5);

  // The brake (Space): stops the bus and holds it, and never selects Reverse however long it is
  // held; in Reverse it brakes as well.
  for (int i = 0; i < 300 && v.SpeedKmh() > 0.05f; ++i) Hold(w, v, 0, 0, 1, 1);
  EXPECT_NEAR(v.SpeedKmh(), 0, 0.1);
  Hold(w, v, 0, 0, 1, 180);
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Drive);
  EXPECT_NEAR(v.SpeedKmh(), 0, 0.1);
  Hold(w, v, -1, 0, 0, 240);
  ASSERT_LT(v.SpeedKmh(), -5);
  Hold(w, v, 0, 0, 1, 120);
  EXPECT_NEAR(v.SpeedKmh(), 0, 0.1);
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Reverse);

  // No pedal at a standstill: the brakes hold it still.
  Hold(w, v, 1, 0, 0, 200);
  Hold(w, v, 0, 0, 0, 1500);  // coasts to a stop
  float z = v.Pose().position.z;
  Hold(w, v, 0, 0, 0, 120);
  EXPECT_NEAR(v.Pose().position.z, z, 1e-3);
}

TEST(Vehicle, SteeringTurnsAtALimitedRateAndComesBack) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  const float lock = v.Settings().steeringLock;
  Hold(w, v, 0, 1, 0, 30);  // half a second of full right: about half way
  EXPECT_GT(v.SteerAngle(), 0.3f * lock);
  EXPECT_LT(v.SteerAngle(), 0.7f * lock);
  Hold(w, v, 0, 1, 0, 45);  // full lock within about a second
  EXPECT_FLOAT_EQ(v.SteerAngle(), lock);
  Hold(w, v, 0, -0.5f, 0, 180);
  EXPECT_NEAR(v.SteerAngle(), -0.5f * lock, 1e-3);
  Hold(w, v, 0, 0, 0, 60);
  EXPECT_FLOAT_EQ(v.SteerAngle(), 0);
}

// Less lock the faster the bus goes: all of it when manoeuvring, a third of it at 60 km/h.
TEST(Vehicle, FullLockShrinksWithSpeed) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  const float lock = v.Settings().steeringLock;
  struct Case {
    float kmh, least, most;
  };
  for (Case c : {Case{5, 0.99f, 1.0f}, Case{30, 0.6f, 0.85f}, Case{60, 0.3f, 0.4f}}) {
    SCOPED_TRACE(c.kmh);
    for (int i = 0; i < 120 * 60 && v.SpeedKmh() < c.kmh; ++i) Hold(w, v, 1, 0, 0, 1);
    Hold(w, v, SpeedPedal(v, c.kmh, false), 1, 0, 90);
    EXPECT_GE(v.SteerAngle(), c.least * lock);
    EXPECT_LE(v.SteerAngle(), c.most * lock);
    Hold(w, v, 1, 0, 0, 60);
  }
}

// Off the throttle the engine brakes and the tyres drag: a bus at 30 km/h slows, and comes to
// rest on its own.
TEST(Vehicle, ReleasedThrottleSlowsTheBus) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  for (int i = 0; i < 60 * 60 && v.SpeedKmh() < 30; ++i) Hold(w, v, 1, 0, 0, 1);
  ASSERT_GE(v.SpeedKmh(), 30);
  Hold(w, v, 0, 0, 0, 5 * 60);
  EXPECT_LT(v.SpeedKmh(), 19);  // at least 0.6 m/s^2
  EXPECT_GT(v.SpeedKmh(), 5);   // and no harder than a brake
  Hold(w, v, 0, 0, 0, 20 * 60);
  EXPECT_NEAR(v.SpeedKmh(), 0, 0.1);
}

TEST(Vehicle, WheelsSitAtTheirCornersSteerAndSpin) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  const VehicleSettings& s = v.Settings();
  w.Step();
  ASSERT_EQ(v.WheelCount(), 4);
  const float signX[4] = {-1, 1, -1, 1}, signZ[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    Vec3 p = v.WheelPose(i).position;
    EXPECT_NEAR(p.x, signX[i] * s.track / 2, 1e-3) << i;
    EXPECT_NEAR(p.z, signZ[i] * s.wheelbase / 2, 1e-3) << i;
    EXPECT_NEAR(p.y, s.wheelRadius, 0.02) << i;
  }
  Hold(w, v, 0, 1, 0, 60);  // full right lock, standing
  EXPECT_NEAR(Yaw(v.WheelPose(0).rotation.Forward()) * kRadToDeg, s.steeringLock, 0.5);
  EXPECT_NEAR(Yaw(v.WheelPose(2).rotation.Forward()), 0, 1e-3);
  Quat before = v.WheelPose(2).rotation;
  Hold(w, v, 0.5f, 0, 0, 30);  // rolling: the wheels turn about their axle
  Quat after = v.WheelPose(2).rotation;
  EXPECT_GT(std::fabs(before.x - after.x) + std::fabs(before.w - after.w), 0.01f);
  EXPECT_NEAR(after.Rotate({1, 0, 0}).x, 1, 1e-3);  // the axle stays across the bus
}

TEST(Vehicle, KinematicSwitchFreezesAMovingBusAndReleasesIt) {
  for (bool throughWorld : {true, false}) {
    SCOPED_TRACE(throughWorld ? "world switch" : "vehicle switch");
    PhysicsWorld w;
    AddRoad(w);
    Vehicle v(w, CityBus(), {}, {}, kBusId);
    auto freeze = [&](bool on) {
      if (throughWorld)
        w.SetKinematic(v.Body(), on);
      else
        v.SetKinematic(on);
    };
    Hold(w, v, 1, 0.3f, 0, 400);
    ASSERT_GT(v.SpeedKmh(), 20);
    freeze(true);
    BodyPose at = v.Pose();
    Hold(w, v, 1, 0.3f, 0, 1);  // within one step: stopped dead, not a millimetre further
    EXPECT_EQ(v.SpeedKmh(), 0);
    EXPECT_EQ(v.Pose().position, at.position);
    Hold(w, v, 1, 1, 0, 120);  // and it stays put whatever the pedals say
    EXPECT_EQ(v.Pose().position, at.position);
    EXPECT_EQ(v.Pose().rotation, at.rotation);
    EXPECT_TRUE(v.IsKinematic());

    // Lifted while frozen, then let go: it falls back onto the road and drives on.
    v.SetPoseAtRest(at.position + Vec3{0, 3, 0}, at.rotation);
    freeze(false);
    EXPECT_FALSE(w.IsKinematic(v.Body()));
    Hold(w, v, 0, 0, 0, 15);
    EXPECT_LT(w.LinearVelocity(v.Body()).y, -1);
    Hold(w, v, 0, 0, 0, 240);
    EXPECT_NEAR(v.Pose().position.y, 0, 0.05);
    Hold(w, v, 1, 0, 0, 120);
    EXPECT_GT(v.SpeedKmh(), 5);
  }
}

TEST(Vehicle, SetPoseAtRestTeleportsAMovingBusWithoutABounce) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  Hold(w, v, -1, 1, 0, 400);  // reversing on a curve
  ASSERT_EQ(v.CurrentGear(), Vehicle::Gear::Reverse);
  Quat heading = Quat::Euler({0, 90, 0});
  v.SetPoseAtRest({50, 0, -20}, heading);
  EXPECT_EQ(v.CurrentGear(), Vehicle::Gear::Drive);
  EXPECT_EQ(v.SteerAngle(), 0);
  for (int i = 0; i < 60; ++i) {
    w.Step();
    EXPECT_NEAR(v.Pose().position.y, 0, 0.01);
  }
  EXPECT_NEAR(v.SpeedKmh(), 0, 0.01);
  EXPECT_NEAR(v.Pose().position.x, 50, 0.01);
  EXPECT_NEAR(v.Pose().rotation.Yaw(), 90, 0.1);
}

TEST(Vehicle, DisabledBusLeavesTheWorldAndComesBack) {
  PhysicsWorld w;
  AddRoad(w);
  AddBox(w, {0, 1, 10}, {3, 1, 0.5f}, 60);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  Recorder rec{w};
  Hold(w, v, 0.5f, 0, 0, 120);
  w.SetEnabled(v.Body(), false);
  BodyPose at = v.Pose();
  w.RemoveBody(v.Body());  // the chassis belongs to the vehicle: refused
  EXPECT_TRUE(w.Contains(v.Body()));
  Hold(w, v, 1, 0, 0, 300);  // gone from the world: neither moves nor hits the wall
  EXPECT_EQ(v.Pose().position, at.position);
  EXPECT_EQ(rec.CountWith(60), 0);
  w.SetEnabled(v.Body(), true);
  for (int i = 0; i < 600 && rec.CountWith(60) == 0; ++i) {
    v.SetInput(0.3f, 0, 0);
    rec.Step();
  }
  EXPECT_EQ(rec.CountWith(60), 1);
}

TEST(Vehicle, OutlivingItsWorldLeavesItInert) {
  auto w = std::make_unique<PhysicsWorld>();
  AddRoad(*w);
  Vehicle v(*w, CityBus(), {}, {}, kBusId);
  w.reset();
  v.SetInput(1, 1, 0);
  v.SetKinematic(true);
  v.SetPoseAtRest({1, 0, 1}, {});
  EXPECT_EQ(v.SpeedKmh(), 0);
  EXPECT_EQ(v.WheelPose(0).position, Vec3{});
}

// A scripted mix of driving, reversing, steering and bumping into things.
std::array<float, 16> ScriptedRun(bool readWheels) {
  PhysicsWorld w;
  AddRoad(w);
  for (int i = 0; i < 12; ++i)
    AddBox(w, {float(i % 4) * 9 - 13, 1, float(i / 4) * 15 + 10}, {1, 1, 1}, 100 + i,
           i % 3 == 0 ? 400.0f : 0.0f);
  AddZone(w, 30, 34, 200);
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  Recorder rec{w};
  for (int i = 0; i < 10000; ++i) {
    float t = float(i) / 60;
    float throttle = (i / 900) % 3 == 2 ? -0.7f : 0.6f;
    v.SetInput(throttle, std::sin(t * 0.7f), (i % 1300) < 40 ? 1.0f : 0.0f);
    rec.Step();
    if (readWheels)
      for (int k = 0; k < 4; ++k) v.WheelPose(k);
  }
  BodyPose p = v.Pose(), wheel = v.WheelPose(1);
  return {p.position.x,     p.position.y,     p.position.z,     p.rotation.x,
          p.rotation.y,     p.rotation.z,     p.rotation.w,     wheel.position.x,
          wheel.position.y, wheel.position.z, wheel.rotation.x, wheel.rotation.y,
          wheel.rotation.z, wheel.rotation.w, v.SpeedKmh(),     float(rec.begins.size())};
}

TEST(Vehicle, SameInputsGiveTheSameRunBitForBit) {
  std::array<float, 16> a = ScriptedRun(true), b = ScriptedRun(false);
  EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof a), 0);
  EXPECT_GT(a[15], 0);                     // the run did hit things
  EXPECT_GT(Length({a[0], 0, a[2]}), 20);  // and went somewhere
}

TEST(Vehicle, ReversesIntoABayBetweenTwoCones) {
  PhysicsWorld w;
  AddRoad(w);
  const Vec3 bay{4.5f, 0, 4};  // the bus ends here facing +Z, having backed in
  for (float side : {-2.2f, 2.2f}) {
    BodySettings cone;
    cone.shapes[0] = {.kind = ShapeKind::Cylinder, .halfExtents = {0.15f, 0.4f, 0.15f}};
    cone.position = bay + Vec3{side, 0.4f, 0};
    cone.userId = 300;
    w.AddBody(cone);
  }
  Vehicle v(w, CityBus(), {}, {}, kBusId);
  Recorder rec{w};
  const float half = v.Settings().wheelbase / 2;

  // Forwards to z = 30 along x = 0, stopping gently.
  Pursuit ahead{{{0, 0, -10}, {0, 0, 200}}};
  for (int i = 0; i < 40 * 60; ++i) {
    float left = 30 - v.Pose().position.z;
    float target = std::min(15.0f, 3.6f * std::sqrt(2 * 1.0f * std::max(left, 0.0f)));
    v.SetInput(SpeedPedal(v, left > 0.05f ? target : 0, false), ahead.Steer(v, false), 0);
    rec.Step();
    if (left < 0.3f && std::fabs(v.SpeedKmh()) < 0.05f) break;
  }
  EXPECT_NEAR(v.Pose().position.z, 30, 1.0);

  // Backwards: swing over to the bay's line, then straight in, at walking pace.
  Pursuit back{{{0, 0, 30 - half}, {bay.x, 0, 18}, {bay.x, 0, -30}}};
  int stoppedFor = 0;
  for (int i = 0; i < 60 * 60 && stoppedFor < 30; ++i) {
    float left = v.Pose().position.z - bay.z;
    float target = std::min(5.0f, 3.6f * std::sqrt(2 * 1.0f * std::max(left, 0.0f)));
    v.SetInput(SpeedPedal(v, left > 0.05f ? target : 0, true), back.Steer(v, true), 0);
    rec.Step();
    stoppedFor = left < 0.5f && std::fabs(v.SpeedKmh()) < 0.05f ? stoppedFor + 1 : 0;
  }
  Vec3 end = v.Pose().position;
  EXPECT_LT(Distance({end.x, 0, end.z}, bay), 0.5f);
  EXPECT_NEAR(v.Pose().rotation.Yaw(), 0, 3);
  EXPECT_EQ(rec.CountWith(300), 0);  // between the cones, touching neither
}

}  // namespace
}  // namespace bp

namespace bp {
namespace {

// Least-squares circle through points on the road (x, z).
struct Circle {
  Vec3 centre;
  float radius = 0;
};
Circle FitCircle(const std::vector<Vec3>& pts) {
  // x^2 + z^2 = a x + b z + c, solved by the normal equations.
  double m[3][4] = {};
  for (Vec3 p : pts) {
    double row[3] = {p.x, p.z, 1}, rhs = double(p.x) * p.x + double(p.z) * p.z;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i][j] += row[i] * row[j];
      m[i][3] += row[i] * rhs;
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      if (k == i) continue;
      double f = m[k][i] / m[i][i];
      for (int j = 0; j < 4; ++j) m[k][j] -= f * m[i][j];
    }
  double a = m[0][3] / m[0][0], b = m[1][3] / m[1][1], c = m[2][3] / m[2][2];
  return {{float(a / 2), 0, float(b / 2)}, float(std::sqrt(c + a * a / 4 + b * b / 4))};
}

Vec3 AxleCentre(const Vehicle& v, int left) {
  return (v.WheelPose(left).position + v.WheelPose(left + 1).position) * 0.5f;
}

// The articulated bus on a steady circle at full lock: forwards the rear section trails inside
// the front's track and the kerb-to-kerb circle is an 18 m bus's; backing round, the reversing
// aid keeps the joint straight and the middle axle on the circle it drives forwards.
TEST(Vehicle, ArticulatedBusBendsAndItsRearAxleCutsInside) {
  VehicleSettings s = *VehicleSettings::FromPreset("ArticulatedBus");
  ASSERT_TRUE(s.Articulated());
  EXPECT_NEAR(s.Length(), 18, 0.3);
  EXPECT_GE(s.TurningCircle(), 23);
  EXPECT_LE(s.TurningCircle(), 24);
  PhysicsWorld w;
  AddRoad(w);
  Vehicle v(w, s, {}, {}, kBusId);
  ASSERT_EQ(v.WheelCount(), 6);
  float forwardMiddle = 0;
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    std::vector<Vec3> front, middle, rear, outer;
    for (int i = 0; i < 70 * 60; ++i) {
      v.SetInput(SpeedPedal(v, 6, backwards), 1, 0);
      w.Step();
      if (i < 25 * 60) continue;  // a lap or more once the joint has settled
      front.push_back(AxleCentre(v, 0));
      middle.push_back(AxleCentre(v, 2));
      rear.push_back(AxleCentre(v, 4));
      outer.push_back(v.WheelPose(0).position);
    }
    Circle f = FitCircle(front), m = FitCircle(middle), r = FitCircle(rear);
    EXPECT_LT(m.radius, f.radius - 1.5f);
    EXPECT_LT(Distance(f.centre, r.centre), 0.5f);  // one circle, not a spiral or a fold
    if (!backwards) {
      forwardMiddle = m.radius;
      EXPECT_LT(r.radius, m.radius - 1.0f);
      EXPECT_GT(v.Articulation(), 20);  // right turn: the tail swings in to the right...
      EXPECT_LT(v.Articulation(), s.maxArticulation - 1);  // ...and stays off the stop
      float kerb = 2 * (FitCircle(outer).radius + s.wheelWidth / 2);
      EXPECT_NEAR(kerb, s.TurningCircle(), 1.0);
    } else {
      EXPECT_NEAR(m.radius, forwardMiddle, 0.5);
      EXPECT_NEAR(v.Articulation(), 0, 3);
    }
  }
}

}  // namespace
}  // namespace bp
