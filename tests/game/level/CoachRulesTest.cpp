// The coach's small rules: which part of a vehicle a point is, what a touched thing is called,
// how many stars a run earns and how far a parked vehicle is from its bay.
#include <gtest/gtest.h>

#include "game/level/RunRecorder.hpp"
#include "game/level/TouchWitness.hpp"

namespace bp {
namespace {

TEST(CoachRules, PartsOfTheBody) {
  const Vec3 half{1.25f, 1.45f, 6};  // X right, Z forward
  struct Case {
    Vec3 local;
    const char* part;
  } cases[] = {
      {{-1.2f, 0, 5.5f}, "front left corner"}, {{1.2f, 0, 5.5f}, "front right corner"},
      {{0, 0, 6}, "front"},                    {{-1.2f, 0, -5.5f}, "rear left corner"},
      {{0.9f, 0, -6}, "rear right corner"},    {{0, 0, -5.9f}, "rear"},
      {{1.25f, 0, 1}, "right side"},           {{-1.25f, 0, -2}, "left side"},
  };
  for (auto& c : cases) EXPECT_EQ(TouchWitness::PartName(c.local, half), c.part);
}

TEST(CoachRules, ThingsByTheirNames) {
  EXPECT_EQ(TouchWitness::ThingName("Cone12"), "a cone");
  EXPECT_EQ(TouchWitness::ThingName("End"), "a barrier");  // the bay's deep end
  EXPECT_EQ(TouchWitness::ThingName("Barrier3"), "a barrier");
  EXPECT_EQ(TouchWitness::ThingName("Pool1"), "the water");
  EXPECT_EQ(TouchWitness::ThingName("Car0"), "a parked car");
  EXPECT_EQ(TouchWitness::ThingName("Lamp"), "an obstacle");
}

TEST(CoachRules, StarsCountTheConditionsOfACompletedRun) {
  struct Case {
    bool complete;
    float seconds, limit, offset, angle;
    int stars;
  } cases[] = {
      {true, 40, 60, 0.3f, 3.0f, 3},  {true, 40, 60, 0.31f, 0, 2}, {true, 40, 60, 0, 3.1f, 2},
      {true, 41, 60, 0, 0, 2},        {true, 59, 60, 1, 10, 1},    {false, 10, 60, 0, 0, 0},
      {true, 1, 0, 0, 0, 2},  // no time limit known: no time star
  };
  for (auto& c : cases)
    EXPECT_EQ(RunRecorder::Stars(c.complete, c.seconds, c.limit, c.offset, c.angle), c.stars)
        << c.complete << " " << c.seconds << "/" << c.limit << " " << c.offset << " " << c.angle;
}

TEST(CoachRules, DistanceAndAngleFromTheBay) {
  const Quat bay = Quat::AxisAngle({0, 1, 0}, 90 * kDegToRad);  // facing +X
  float offset, angle;
  // Two metres along the bay's line and 0.25 m across it, turned 2 degrees the other way round.
  RunRecorder::Measure({12, 0, 5.25f}, Quat::AxisAngle({0, 1, 0}, 88 * kDegToRad), {10, 0, 5}, bay,
                       offset, angle);
  EXPECT_NEAR(offset, 0.25f, 1e-4f);
  EXPECT_NEAR(angle, 2, 1e-3f);
  // Facing the wrong way is 180 degrees off, not parked.
  RunRecorder::Measure({10, 0, 5}, Quat::AxisAngle({0, 1, 0}, -90 * kDegToRad), {10, 0, 5}, bay,
                       offset, angle);
  EXPECT_NEAR(angle, 180, 1e-3f);
}

}  // namespace
}  // namespace bp
