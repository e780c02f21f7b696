// What the parking controllers do where a plain reading would leave the game stuck or wrong:
// stale flags from an earlier run, repeated leave presses, saved indices outside the scene,
// and mode four's panels that are up before their freeze.
#include <gtest/gtest.h>

#include "LevelFixture.hpp"

namespace bp::test {
namespace {

using SafeguardsTest = LevelTest;

TEST_P(SafeguardsTest, FlagsLeftRaisedByAnEarlierRunDoNotDecideTheNextOne) {
  Play(4);
  store().SetInt("Total_Cash", 0);
  // The fail test wins the frame; comflag stays raised, as the contact rule left it.
  failfalg() = comflag() = true;
  t.Seconds(2);
  ASSERT_TRUE(comflag());
  Press("Canvas/FailPanel/Replay");
  t.Seconds(6);
  EXPECT_TRUE(C()->flagtrueonce);
  EXPECT_FALSE(Active("Canvas/CompletePanel"));
  EXPECT_EQ(store().GetInt("Total_Cash"), 0);
  // A flag raised during the new run still counts.
  Raise(comflag());
  EXPECT_FALSE(C()->flagtrueonce);
}

TEST_P(SafeguardsTest, AStartLowersOnlyItsOwnModesFlags) {
  for (auto& other : kModes) *other.mode->failfalg = true;
  Play(4);
  for (auto& other : kModes)
    EXPECT_EQ(*other.mode->failfalg, other.scene != M().scene) << other.scene;
}

TEST_P(SafeguardsTest, NextPressedAgainWhileLoadingRaisesTheLevelOnce) {
  Play(4);
  store().SetInt(M().unlockedKey, 6);
  Raise(comflag());
  t.Seconds(5);
  Press("Canvas/CompletePanel/Next");
  t.Seconds(1);
  Press("Canvas/CompletePanel/Next");
  Press("Canvas/CompletePanel/Home");
  EXPECT_EQ(store().GetInt(M().currentKey), 5);
  t.Seconds(2.6f);
  EXPECT_EQ(SceneName(), M().scene);
  EXPECT_TRUE(Active("Levels/Level5"));
  t.Seconds(3);
  EXPECT_EQ(SceneName(), M().scene);  // no main menu from the ignored press
}

TEST_P(SafeguardsTest, HomePressedAgainStartsOneWayOut) {
  Play(4);
  Raise(failfalg());
  t.Seconds(2);
  Press("Canvas/FailPanel/Home");
  t.Seconds(3);
  Press("Canvas/FailPanel/Home");
  t.Seconds(0.55f);
  EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_P(SafeguardsTest, SavedIndicesOutsideTheSceneStartVehicleAndLevelZero) {
  for (auto [badVehicle, badLevel] : {std::pair{7, 12}, std::pair{-1, -3}}) {
    TestHost fresh{FixtureAssets("level")};
    fresh.host->progress().SetInt("vehicle", badVehicle);
    fresh.host->progress().SetInt(M().currentKey, badLevel);
    fresh.host->progress().SetInt(M().unlockedKey, 0);
    fresh.host->progress().SetInt("tut", 1);
    ASSERT_TRUE(fresh.Boot(M().scene));
    EXPECT_TRUE(fresh.host->Find("Vehicles/V0")->activeSelf());
    EXPECT_TRUE(fresh.host->Find("Levels/Level0")->activeSelf());
    EXPECT_EQ(fresh.Script<ParkingController>("Controller")->playercar.object(),
              fresh.host->Find("Vehicles/V0"));
    EXPECT_TRUE(fresh.Logged("warning: " + M().scene + ": saved \"vehicle\" " +
                             std::to_string(badVehicle)));
    EXPECT_TRUE(fresh.Logged("warning: " + M().scene + ": saved \"" + M().currentKey + "\" " +
                             std::to_string(badLevel)));
    // The run is level 0's: completing it unlocks level 1.
    *M().mode->comflag = true;
    fresh.Seconds(3.1f);
    EXPECT_EQ(fresh.host->progress().GetInt(M().unlockedKey), 1);
  }
}

TEST_P(SafeguardsTest, ValidIndicesStartWithoutAWarning) {
  Play(9, 1);
  for (auto& l : t.lines) EXPECT_EQ(l.rfind("warning", 0), std::string::npos) << l;
}

// Once the run has a result, a resume gives back only what belongs to the result's panel:
// never the driving controls, the vehicle or its cameras.
TEST_P(SafeguardsTest, PauseBeforeCompleteMethodThenResumeLeavesTheCompletePanelAlone) {
  Play(4);
  Raise(comflag());
  t.Seconds(2);
  Press("Canvas/Controls/Pause");  // CompleteMethod runs 1 s later, the pause freezes after it
  t.Seconds(1.6f);
  ASSERT_EQ(TimeScale(), 0);
  Press("Canvas/PausePanel/Resume");
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  t.Seconds(1.1f);
  EXPECT_TRUE(Active("Canvas/CompletePanel"));
  EXPECT_EQ(TimeScale(), 1);
  ExpectNothingToDrive();
}

TEST_P(SafeguardsTest, TimeOutWhileAPauseIsOnItsWayEndsOnTheFrozenFailPanel) {
  // Mode four's pause panel is up at once, so there a resume can also come before the freeze.
  for (float resumeAt : {1.2f, 1.6f}) {
    if (resumeAt < 1.5f && !M().mode->panelsBeforeFreeze) continue;
    SCOPED_TRACE(resumeAt);
    Play(1);  // 1 s: the time runs out 1 s after the start
    Press("Canvas/Controls/Pause");
    t.Seconds(resumeAt);
    ASSERT_FALSE(C()->flagtrueonce);
    Press("Canvas/PausePanel/Resume");
    t.Seconds(2);
    EXPECT_TRUE(Active("Canvas/FailPanel"));
    EXPECT_FALSE(Active("Canvas/PausePanel"));
    EXPECT_EQ(TimeScale(), 0);
    ExpectNothingToDrive();
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SafeguardsTest, ::testing::ValuesIn(kModes), ModeName);

// --- mode four: the panel is up 1.5 s before its freeze

using EarlyPanelTest = LevelTest;

TEST_P(EarlyPanelTest, ResumeBeforeTheFreezeCancelsIt) {
  ASSERT_TRUE(M().mode->panelsBeforeFreeze);
  Play(0);
  Press("Canvas/Controls/Pause");
  t.Seconds(0.5f);
  Press("Canvas/PausePanel/Resume");
  t.Seconds(3);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  EXPECT_TRUE(Active("Vehicles/V0"));
  // A new pause freezes as usual.
  Press("Canvas/Controls/Pause");
  t.Seconds(1.55f);
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_TRUE(Active("Canvas/PausePanel"));
}

TEST_P(EarlyPanelTest, LeavingBeforeTheFreezeIsNotLeftStandingStill) {
  Play(4);
  Raise(failfalg());
  ASSERT_TRUE(Active("Canvas/FailPanel"));
  Press("Canvas/FailPanel/Home");
  t.Seconds(3.55f);
  EXPECT_EQ(SceneName(), "MainMenu");

  Play(4);
  Press("Canvas/Controls/Pause");
  Press("Canvas/PausePanel/Home");
  t.Seconds(2);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  t.Seconds(1.55f);
  EXPECT_EQ(SceneName(), "MainMenu");
}

INSTANTIATE_TEST_SUITE_P(ModeFour, EarlyPanelTest, ::testing::Values(kModes[3]), ModeName);

}  // namespace
}  // namespace bp::test
