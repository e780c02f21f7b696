// The four shipped parking scenes: every level loads cleanly and is complete, and a vehicle
// standing in a level's finish zone completes it without touching anything tagged "Water".
#include <gtest/gtest.h>

#include <functional>

#include "LevelFixture.hpp"
#include "game/level/CheckpointsScript.hpp"
#include "tools/Autopilot.hpp"
#include "engine/physics/PhysicsBridge.hpp"

namespace bp::test {
namespace {

// Does not build on LevelTest, which owns a single host on the fixture scenes. Here each Boot
// gives back its own host on the game's assets, so one test can walk through all ten levels
// without sharing state.
class ParkingScenesTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  // The flags are reached through the mode table and belong to no host, so a contact in one test
  // could otherwise decide the next.
  void SetUp() override { LowerAllFlags(); }
  void TearDown() override { LowerAllFlags(); }

  // Boots the shipped scene at a level with a vehicle, the tutorial already seen.
  std::unique_ptr<TestHost> Boot(int level, int vehicle = 0) {
    auto t = std::make_unique<TestHost>(GameAssets());
    t->host->progress().SetInt(GetParam().currentKey, level);
    t->host->progress().SetInt("vehicle", vehicle);
    t->host->progress().SetInt("tut", 1);
    // A fatal assertion cannot be used in a function that returns a value. A failed boot is
    // therefore only recorded, and the caller still receives the host.
    EXPECT_TRUE(t->Boot(GetParam().scene)) << (t->lines.empty() ? "" : t->lines.back());
    return t;
  }
  static SceneObject* LevelRoot(TestHost& t, int level) {
    return t.host->Find("Levels/Level" + std::to_string(level));
  }
  static SceneObject* FinishZone(TestHost& t, int level) {
    return t.host->Find("Levels/Level" + std::to_string(level) + "/Bay/FinishZone");
  }
};

TEST_P(ParkingScenesTest, EveryLevelLoadsWithoutAWarningAndHasWhatItNeeds) {
  int lastLimit = 0;
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto t = Boot(level);
    // A few frames are run so that messages from the first steps are caught as well as those from
    // loading.
    t->Frames(10);
    for (auto& line : t->lines) {
      // Searching backwards from position 0 can only match at the very start, so this tests for a
      // prefix; the word may still occur later in a line.
      EXPECT_EQ(line.rfind("warning", 0), std::string::npos) << line;
      EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    }
    auto* c = t->Script<ParkingController>("Controller");
    ASSERT_NE(c, nullptr);
    // The three lists are indexed by level below, so a wrong size has to stop the test before an
    // index runs past the end.
    ASSERT_EQ(c->all_levles.size(), 10u);
    ASSERT_EQ(c->playerspawnpos.size(), 10u);
    ASSERT_EQ(c->alltimes.size(), 10u);
    EXPECT_TRUE(c->all_levles[level]->activeSelf());
    EXPECT_TRUE(c->playercar && c->playercar->activeSelf());
    EXPECT_GT(c->alltimes[level], 0);
    lastLimit = c->alltimes[level];
    SceneObject* root = LevelRoot(*t, level);
    SceneObject* zone = FinishZone(*t, level);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->tag(), "Complete");
    // Both children are fetched by index next. The first must start hidden and the second shown.
    ASSERT_GE(zone->children().size(), 2u);
    EXPECT_FALSE(zone->GetChild(0)->activeSelf());
    EXPECT_TRUE(zone->GetChild(1)->activeSelf());
    SceneObject* path = root->FindChild("Path");
    ASSERT_NE(path, nullptr);
    EXPECT_GE(path->children().size(), 5u);
    SceneObject* chain = root->FindChild("Chain");
    ASSERT_NE(chain, nullptr);
    int waterObjects = 0;
    std::function<void(SceneObject&)> count = [&](SceneObject& o) {
      // The comparison adds 1 or 0. The function calls itself for every child, which is why it is
      // held in a std::function that its own body can name, and inactive objects are counted too.
      waterObjects += o.tag() == "Water";
      for (auto* ch : o.children()) count(*ch);
    };
    count(*root);
    EXPECT_GE(waterObjects, 20);
  }
  EXPECT_GT(lastLimit, 0);
}

TEST_P(ParkingScenesTest, LevelsGetHarder) {
  // Each level's bay is no wider than the one before, the last levels are reversed into, and
  // the time limit leaves less time per metre of the route.
  auto t = Boot(0);
  auto* c = t->Script<ParkingController>("Controller");
  ASSERT_NE(c, nullptr);
  // A starting width meant to exceed the first bay, so that level 0 has something to be compared
  // with.
  float lastWidth = 100;
  int reversed = 0;
  std::vector<float> secondsPerMetre;
  for (int level = 0; level < 10; ++level) {
    SceneObject* root = c->all_levles[level].object();
    SceneObject* a = root->FindChild("Bay")->FindChild("Left");
    SceneObject* b = root->FindChild("Bay")->FindChild("Right");
    ASSERT_TRUE(a && b);
    float width = Distance(a->position(), b->position());
    // Equal widths are allowed, and the small margin absorbs rounding in the two positions.
    EXPECT_LE(width, lastWidth + 1e-3f) << "level " << level;
    lastWidth = width;
    // The route's length is the sum of the straight stretches between neighbouring path points,
    // and a single point tagged "Reverse" makes the level count as reversed into.
    float metres = 0;
    bool reverses = false;
    const auto& points = root->FindChild("Path")->children();
    for (size_t i = 1; i < points.size(); ++i) {
      metres += Distance(points[i]->position(), points[i - 1]->position());
      reverses = reverses || points[i]->tag() == "Reverse";
    }
    reversed += reverses;
    secondsPerMetre.push_back(float(c->alltimes[level]) / metres);
  }
  EXPECT_GE(reversed, 3);
  // The last level must leave under four fifths of the first one's time per metre: if level 0 gave
  // 2 s, level 9 would have to give less than 1.6 s.
  EXPECT_LT(secondsPerMetre[9], secondsPerMetre[0] * 0.8f);
  EXPECT_LT(secondsPerMetre[8], secondsPerMetre[1]);
}

TEST_P(ParkingScenesTest, AVehicleStandingInTheFinishZoneCompletesAndTouchesNoWater) {
  for (int level = 0; level < 10; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto t = Boot(level, /*Coach, the longest chassis*/ 2);
    t->Frames(2);
    SceneObject* vehicle = t->host->physics().ActiveVehicle();
    ASSERT_NE(vehicle, nullptr);
    SceneObject* zone = FinishZone(*t, level);
    vehicle->SetPosition(zone->position());
    // Only the zone's heading is taken over, so the vehicle stands upright whatever other tilt the
    // zone has. Yaw is in degrees while AxisAngle wants radians.
    vehicle->SetRotation(Quat::AxisAngle({0, 1, 0}, zone->rotation().Yaw() * kDegToRad));
    // The vehicle is placed, not driven, so the physics needs some frames to find the contact and
    // the rule to log its result.
    t->Frames(30);
    EXPECT_TRUE(t->Logged("Comp............./////////////////////////////////////////"));
    EXPECT_FALSE(t->Logged("Fail............./////////////////////////////////////////"));
  }
}

TEST_P(ParkingScenesTest, ThePlayersVehicleIsTheOneActiveAndFollowsASwitch) {
  auto t = Boot(0, 3);
  t->Frames(2);
  auto* c = t->Script<ParkingController>("Controller");
  ASSERT_NE(c, nullptr);
  SceneObject* chosen = c->playercar.object();
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(t->host->physics().ActiveVehicle(), chosen);
  // Another vehicle of the list takes over: the physics finds it, not the one put away.
  SceneObject* other = t->host->Find("Vehicles")->GetChild(1);
  ASSERT_NE(other, chosen);
  chosen->SetActive(false);
  other->SetActive(true);
  // The physics is asked again after a frame, so it must look up the active vehicle anew and not
  // hold on to the first.
  t->Frames(1);
  EXPECT_EQ(t->host->physics().ActiveVehicle(), other);
  other->Destroy();
  t->Frames(1);
  // The chosen vehicle still exists but is inactive, so with the other destroyed the answer must
  // be null and not a fallback to it.
  EXPECT_EQ(t->host->physics().ActiveVehicle(), nullptr);
}

TEST_P(ParkingScenesTest, TheAutopilotFollowsTheCheckpointChainIntoTheBay) {
  // A straight level, the first reversing one and the last (the validator drives them all).
  for (int level : {0, 5, 9}) {
    SCOPED_TRACE("level " + std::to_string(level));
    auto t = Boot(level);
    SceneObject* chain = t->host->Find("Levels/Level" + std::to_string(level) + "/Chain");
    ASSERT_NE(chain, nullptr);
    t->Frames(1);
    EXPECT_EQ(CheckpointsScript::instance.object(), chain);  // this level's chain, no other
    // Read before the drive, because the chain no longer exists once the last checkpoint is
    // passed.
    const size_t checkpoints = chain->Get<CheckpointsScript>()->allcheckpoints.size();
    ASSERT_GE(checkpoints, 2u);
    Autopilot pilot(*t->host);
    ASSERT_TRUE(pilot.FindPath());
    // Stops at the first result of either kind, or after 7200 frames of 1/60 s, which is 120 s of
    // game time, so a stuck vehicle cannot hang the test.
    for (int frame = 0;
         frame < 120 * 60 && !t->Logged("Comp.............") && !t->Logged("Fail.............");
         ++frame) {
      // A new input each frame keeps the pilot's last steering or pedals from carrying over.
      FrameInput in;
      pilot.Drive(in);
      t->host->Frame(1.0f / 60, in);
    }
    EXPECT_TRUE(t->Logged("Comp............./////////////////////////////////////////"));
    EXPECT_FALSE(t->Logged("Fail............./////////////////////////////////////////"));
    // One more frame lets the removal of the last checkpoint and the chain take effect before they
    // are looked for.
    t->Frames(1);
    EXPECT_FALSE(CheckpointsScript::instance);  // every checkpoint passed, the chain gone
    EXPECT_EQ(
        t->host->Find("Levels/Level" + std::to_string(level) + "/Checkpoints")->children().size(),
        0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ParkingScenesTest, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
}  // namespace bp::test
