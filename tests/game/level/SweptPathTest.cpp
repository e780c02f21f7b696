// The swept-path guide against the real vehicle: driven at a fixed steering angle, the inner
// rear wheel runs on the circle the guide draws for that angle and ends where the guide's line
// ends, forwards and in reverse; an articulated bus's rear section ends where its line ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/PhysicsTestScene.hpp"
#include "game/level/SweptPath.hpp"

namespace bp {
namespace {

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// The radius of the circle through three points of the ground plane.
float Circumradius(Vec3 a, Vec3 b, Vec3 c) {
  float ab = Distance(Flat(a), Flat(b)), bc = Distance(Flat(b), Flat(c)), ca = Distance(Flat(c), Flat(a));
  float area2 = std::fabs(Cross(Flat(b) - Flat(a), Flat(c) - Flat(a)).y);
  return ab * bc * ca / (2 * area2);
}

struct Case {
  const char* name;
  const char* preset;
  float steer;     // input, -1..1
  float throttle;  // negative reverses
  int wheel;       // 2 rear left, 3 rear right; 4, 5 the rear section's
  int settle;      // steps at the angle before the guide is asked
};

class SweptPathTest : public ::testing::TestWithParam<Case> {};

TEST_P(SweptPathTest, TheInnerWheelFollowsTheDrawnPath) {
  const Case c = GetParam();
  const VehicleSettings s = *VehicleSettings::FromPreset(c.preset);
  PhysicsWorld w;
  testing::AddRoad(w);
  Vehicle v(w, s, {}, {}, testing::kBusId);
  v.SetInput(c.throttle, c.steer, 0);
  for (int i = 0; i < c.settle; ++i) w.Step();
  const BodyPose start = v.Pose();
  const float distance = 8;
  SweptPath path = SweptPath::Compute(s, v.SteerAngle(), c.throttle < 0, distance, v.Articulation());
  ASSERT_FALSE(path.straight);
  const bool rear = c.wheel >= 4;
  const std::vector<Vec3>& drawn = rear ? path.rearInner : path.innerRear;

  // Drive until the rear axle's middle has covered the guide's distance.
  auto rearAxle = [&] { return v.Pose().position + v.Pose().rotation.Rotate({0, 0, -s.wheelbase / 2}); };
  std::vector<Vec3> wheel{v.WheelPose(c.wheel).position};
  Vec3 last = rearAxle();
  float travelled = 0;
  for (int i = 0; i < 6000 && travelled < distance; ++i) {
    w.Step();
    travelled += Distance(Flat(rearAxle()), Flat(last));
    last = rearAxle();
    wheel.push_back(v.WheelPose(c.wheel).position);
  }
  ASSERT_GE(travelled, distance);
  // Tyres slip a little: the real circle is some 4% wider than the rolling geometry's, and the
  // rear section, pulled from a hinge on that wider circle, some 8%.
  float radius = rear ? path.rearInnerRadius : path.innerRearRadius;
  EXPECT_NEAR(Circumradius(wheel.front(), wheel[wheel.size() / 2], wheel.back()), radius,
              radius * (rear ? 0.1f : 0.06f));
  // Where the drawn line ends, in the world, against where the wheel is now.
  Vec3 drawnEnd = start.position + start.rotation.Rotate(drawn.back());
  EXPECT_LT(Distance(Flat(drawnEnd), Flat(wheel.back())), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Turns, SweptPathTest,
                         ::testing::Values(Case{"ForwardRight", "CityBus", 0.55f, 0.12f, 3, 240},
                                           Case{"ForwardLeft", "CityBus", -0.8f, 0.12f, 2, 240},
                                           Case{"ReverseRight", "CityBus", 0.55f, -0.25f, 3, 240},
                                           Case{"ArticulatedRearSection", "ArticulatedBus", 0.6f, 0.2f, 5, 1200}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SweptPath, WithoutSteeringTheSidesRunStraightFromTheLeadingEnd) {
  VehicleSettings s;
  SweptPath reverse = SweptPath::Compute(s, 0, true, 10);
  ASSERT_TRUE(reverse.straight);
  EXPECT_EQ(reverse.innerRear.front(), (Vec3{s.halfExtents.x, 0, -s.halfExtents.z}));
  EXPECT_EQ(reverse.innerRear.back(), (Vec3{s.halfExtents.x, 0, -s.halfExtents.z - 10}));
  EXPECT_TRUE(reverse.rearInner.empty());  // no rear section
}

}  // namespace
}  // namespace bp
