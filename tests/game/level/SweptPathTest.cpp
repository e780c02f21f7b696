// The swept-path guide against the real vehicle: driven at a fixed steering angle, the inner
// rear wheel runs on the circle the guide draws for that angle and ends where the guide's line
// ends, forwards and in reverse.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/VehicleComponents.hpp"
#include "game/level/SweptPath.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

using test::FixtureAssets;
using test::TestHost;

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }

// The radius of the circle through three points of the ground plane.
float Circumradius(Vec3 a, Vec3 b, Vec3 c) {
  float ab = Distance(Flat(a), Flat(b)), bc = Distance(Flat(b), Flat(c)), ca = Distance(Flat(c), Flat(a));
  float area2 = std::fabs(Cross(Flat(b) - Flat(a), Flat(c) - Flat(a)).y);
  return ab * bc * ca / (2 * area2);
}

struct Case {
  const char* name;
  float steer;     // input, -1..1
  float throttle;  // negative reverses
  int innerWheel;  // 2 rear left, 3 rear right
};

class SweptPathTest : public ::testing::TestWithParam<Case> {};

TEST_P(SweptPathTest, TheInnerRearWheelFollowsTheDrawnPath) {
  const Case c = GetParam();
  TestHost t(FixtureAssets("physics"));
  ASSERT_TRUE(t.Boot());
  SceneObject& bus = *t.host->Find("Bus");
  auto& dv = *bus.Get<DrivableVehicle>();
  FrameInput in;
  in.steer = c.steer;
  in.throttle = c.throttle;
  // Settle into the turn at walking pace.
  for (int i = 0; i < 240; ++i) t.host->Frame(1.0f / 60, in);
  const VehicleSettings s = *VehicleSettings::FromPreset(dv.preset);
  const Vec3 start = bus.position();
  const Quat facing = bus.rotation();
  const float distance = 8;
  SweptPath path = SweptPath::Compute(s, dv.steerAngle, c.throttle < 0, distance);
  ASSERT_FALSE(path.straight);

  // Drive until the rear axle's middle has covered the guide's distance.
  auto rearAxle = [&] { return bus.position() + bus.rotation().Rotate({0, 0, -s.wheelbase / 2}); };
  std::vector<Vec3> wheel{dv.wheels[size_t(c.innerWheel)].position};
  Vec3 last = rearAxle();
  float travelled = 0;
  for (int i = 0; i < 6000 && travelled < distance; ++i) {
    t.host->Frame(1.0f / 60, in);
    travelled += Distance(Flat(rearAxle()), Flat(last));
    last = rearAxle();
    wheel.push_back(dv.wheels[size_t(c.innerWheel)].position);
  }
  ASSERT_GE(travelled, distance);
  EXPECT_NEAR(Circumradius(wheel.front(), wheel[wheel.size() / 2], wheel.back()),
              path.innerRearRadius, path.innerRearRadius * 0.06f);  // tyres slip a little: ~4% wider
  // Where the drawn line ends, in the world, against where the wheel is now.
  Vec3 drawnEnd = start + facing.Rotate(path.innerRear.back());
  EXPECT_LT(Distance(Flat(drawnEnd), Flat(wheel.back())), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Turns, SweptPathTest,
                         ::testing::Values(Case{"ForwardRight", 0.55f, 0.12f, 3},
                                           Case{"ForwardLeft", -0.8f, 0.12f, 2},
                                           Case{"ReverseRight", 0.55f, -0.25f, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SweptPath, WithoutSteeringTheSidesRunStraightFromTheLeadingEnd) {
  VehicleSettings s;
  SweptPath reverse = SweptPath::Compute(s, 0, true, 10);
  ASSERT_TRUE(reverse.straight);
  EXPECT_EQ(reverse.innerRear.front(), (Vec3{s.halfExtents.x, 0, -s.halfExtents.z}));
  EXPECT_EQ(reverse.innerRear.back(), (Vec3{s.halfExtents.x, 0, -s.halfExtents.z - 10}));
}

}  // namespace
}  // namespace bp
