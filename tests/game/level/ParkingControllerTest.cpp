/*
 * Runs the parking controller through whole levels in each of the four modes and checks what the
 * player would see, what is saved and when. A test writes saved progress first, because the start
 * procedure reads it, then boots the scene, raises a result flag as a contact would and moves game
 * time to either side of a deadline. The two result flags are reached through the mode table and
 * outlive a single host, so the fixture lowers them around every test. Tests that need several
 * independent starts build a fresh host for each, since saved values and scene state would
 * otherwise carry over.
 */
#include <gtest/gtest.h>

#include "LevelFixture.hpp"
#include "game/level/Controller_Script.hpp"
#include "game/level/ModeTwo_Scripts.hpp"
#include "engine/physics/VehicleComponents.hpp"

namespace bp::test {
namespace {

// --- start procedure

TEST_P(LevelTest, StartPutsTheSavedVehicleAtTheLevelsSpawnAndShowsOnlyThatLevel) {
  // Stored before Play, since the start procedure copies this value to both the slider and the
  // audio volume checked below.
  store().SetFloat("soundvalue", 0.25f);
  store().SetInt("ControllType", 0);
  Play(3, 1);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(C()->playercar.object(), Find("Vehicles/V1"));
  EXPECT_TRUE(Active("Vehicles/V1"));
  EXPECT_FALSE(Active("Vehicles/V0"));
  SceneObject* car = Find("Vehicles/V1");
  SceneObject* spawn = Find("Spawns/Spawn3");
  EXPECT_NEAR(Distance(car->position(), spawn->position()), 0, 1e-4);
  EXPECT_NEAR(car->rotation().Yaw(), 30, 1e-3);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Active("Levels/Level" + std::to_string(i)), i == 3) << i;
  EXPECT_FLOAT_EQ(Find("Canvas/SettingsPanel/Volume")->Get<Slider>()->value, 0.25f);
  EXPECT_FLOAT_EQ(t.host->audio().volume, 0.25f);
  EXPECT_FALSE(Active("Canvas/Tutorial"));
  for (const char* hidden : {"Canvas/PausePanel", "Canvas/FailPanel", "Canvas/CompletePanel",
                             "Canvas/AdLoading", "Canvas/Loading", "StandbyCamera"})
    EXPECT_FALSE(Active(hidden)) << hidden;
  // Only mode one applies the saved driving-controls scheme; the others hold no reference.
  if (SceneObject* canvas = Find("DrivingCanvas")) {
    EXPECT_EQ(canvas->Get<DrivingControls>()->scheme(), 0);
  }
  // Ties the mode's flag to the scene, so the skipped check above cannot hide a canvas missing
  // from the mode that needs one.
  EXPECT_EQ(M().mode->appliesControlScheme, Find("DrivingCanvas") != nullptr);
}

TEST_P(LevelTest, LevelObjectsFollowTheModesTable) {
  // Mode one: g3+g4 on 0 and 4, g2 on 2-3, g1 on 6-7, g5 on 8-9. Mode two: g1 on 7-8 only.
  const std::map<std::string, std::array<const char*, 10>> expected = {
      {"junglemode", {"34", "", "2", "2", "34", "", "1", "1", "5", "5"}},
      {"SnowMode", {"", "", "", "", "", "", "", "1", "1", ""}},
      {"DesertScene", {"", "", "", "", "", "", "", "", "", ""}},
      {"MountainScene", {"", "", "", "", "", "", "", "", "", ""}},
  };
  for (int level = 0; level < 10; ++level) {
    // A new host for each level keeps objects switched on by one level from being counted for the
    // next.
    TestHost fresh{FixtureAssets("level")};
    fresh.host->progress().SetInt(M().currentKey, level);
    fresh.host->progress().SetInt("tut", 1);
    ASSERT_TRUE(fresh.Boot(M().scene));
    std::string shown;
    for (int g = 1; g <= 5; ++g) {
      SceneObject* o = fresh.host->Find("LevelObjects/G" + std::to_string(g));
      // Digits are added in rising order, so G3 and G4 together read "34". An object the scene
      // does not have counts as not shown, which lets a mode without such objects match the empty
      // string.
      if (o && o->activeSelf()) shown += std::to_string(g);
    }
    EXPECT_EQ(shown, expected.at(M().scene)[level]) << "level " << level;
  }
}

TEST_P(LevelTest, TutorialShowsOnceOnTheFirstLevelOfWhicheverModeComesFirst) {
  Play(0, 0, /*tutorialSeen=*/false);
  EXPECT_TRUE(Active("Canvas/Tutorial"));
  EXPECT_EQ(store().GetInt("tut"), 1);
  // Any other mode's first level, and this one again, shows no tutorial.
  for (auto& other : kModes) {
    store().SetInt(other.currentKey, 0);
    // The same host is kept on purpose: the "tut" value saved by the first start must still hold
    // when the other scenes load.
    t.host->scenes().LoadScene(other.scene);
    t.Frames(1);
    EXPECT_FALSE(Active("Canvas/Tutorial")) << other.scene;
  }
}

TEST_P(LevelTest, TutorialOnlyOnLevelZero) {
  Play(1, 0, /*tutorialSeen=*/false);
  EXPECT_FALSE(Active("Canvas/Tutorial"));
  // A start on another level must not use up the tutorial, so the key stays unset for a later
  // visit to level zero.
  EXPECT_EQ(store().GetInt("tut"), 0);
}

// --- the frame step and the single result

TEST_P(LevelTest, FailureWinsOverCompletionInTheSameFrameAndStoresNothing) {
  Play(4);
  store().SetInt("Total_Cash", 100);
  failfalg() = comflag() = true;
  t.Frames(1);
  // flagtrueonce is true while the run has no result and drops when the first one is taken. After
  // that the frame step leaves both flags alone.
  EXPECT_FALSE(C()->flagtrueonce);
  EXPECT_FALSE(failfalg());
  EXPECT_TRUE(comflag());                   // left for the next run of this mode
  EXPECT_TRUE(Active("Canvas/AdLoading"));  // FailMethod ran in the same frame
  EXPECT_FALSE(Active("Vehicles/V0"));
  t.Seconds(6);
  EXPECT_TRUE(Active("Canvas/FailPanel"));
  EXPECT_FALSE(Active("Canvas/CompletePanel"));
  EXPECT_EQ(store().GetInt("Total_Cash"), 100);
  EXPECT_EQ(store().GetInt(M().unlockedKey), 0);
}

TEST_P(LevelTest, AfterTheResultLaterFlagsStayRaisedAndChangeNothing) {
  Play(4);
  Raise(comflag());
  failfalg() = true;
  // 5 s covers the whole completion sequence of 4.5 s. The clock must still run at its end,
  // because only the failure path freezes it.
  t.Seconds(5);
  EXPECT_TRUE(failfalg());
  EXPECT_TRUE(Active("Canvas/CompletePanel"));
  EXPECT_FALSE(Active("Canvas/FailPanel"));
  EXPECT_EQ(TimeScale(), 1);
}

TEST_P(LevelTest, TimeOutAndWaterTakeTheSamePathOnce) {
  Play(1);  // a 1 s limit
  t.Seconds(1);
  // The countdown only sets TimeOver; the frame step that follows turns it into a failure, hence
  // the extra frame.
  t.Frames(1);
  EXPECT_TRUE(C()->TimeOver);
  EXPECT_FALSE(C()->flagtrueonce);
  failfalg() = true;
  // Long enough for the fail panel and its freeze at 1.5 s. A flag that is still raised shows that
  // the water contact was not consumed as a second failure.
  t.Seconds(2);
  EXPECT_TRUE(failfalg());  // not taken a second time
  EXPECT_TRUE(C()->TimeOver);
  EXPECT_TRUE(Active("Canvas/FailPanel"));
  EXPECT_EQ(TimeScale(), 0);
}

// --- completion: unlock rule and reward

struct UnlockCase {
  // The level being played, the unlocked value stored beforehand and the value wanted after
  // completion.
  int level, open, wantOpen;
};

TEST_P(LevelTest, CompletionUnlocksOnlyFromTheHighestLevelAndAlwaysPays) {
  // Level 6 with 7 open is a replay and leaves 7. Level 5 with 5 open is the highest, so 6 opens,
  // and likewise 0 opens 1. Level 9 is the last of the ten, so its value stays at 9.
  for (UnlockCase c :
       {UnlockCase{6, 7, 7}, UnlockCase{5, 5, 6}, UnlockCase{0, 0, 1}, UnlockCase{9, 9, 9}}) {
    TestHost fresh{FixtureAssets("level")};
    SavedProgress& s = fresh.host->progress();
    s.SetInt(M().currentKey, c.level);
    s.SetInt(M().unlockedKey, c.open);
    s.SetInt("Total_Cash", 1000);
    s.SetInt("tut", 1);
    ASSERT_TRUE(fresh.Boot(M().scene));
    *M().mode->comflag = true;
    // CompleteMethod runs 3 s after the flag, and both the unlock and the reward of 500 must be
    // stored by then: 1000 becomes 1500.
    fresh.Seconds(3.1f);
    EXPECT_EQ(s.GetInt(M().unlockedKey), c.wantOpen) << "level " << c.level;
    EXPECT_EQ(s.GetInt("Total_Cash"), 1500) << "level " << c.level;
    // No other mode's unlocked key moves.
    for (auto& other : kModes)
      if (other.unlockedKey != M().unlockedKey) {
        // Asks for the key's presence, not its value, so that even writing a 0 to another mode's
        // key would fail.
        EXPECT_FALSE(s.HasKey(other.unlockedKey));
      }
    // Brings the time to 4.6 s, just past the panel's 4.5 s. On level 9 the NextMode button takes
    // the place of Next.
    fresh.Seconds(1.5f);
    EXPECT_EQ(fresh.host->Find("Canvas/CompletePanel/Next")->activeSelf(), c.level != 9);
    EXPECT_EQ(fresh.host->Find("Canvas/CompletePanel/NextMode")->activeSelf(), c.level == 9);
  }
}

TEST_P(LevelTest, CompletingTheSameLevelTwicePaysTwice) {
  Play(5);
  store().SetInt("Total_Cash", 0);
  Raise(comflag());
  t.Seconds(5);
  Press("Canvas/CompletePanel/Replay");
  // Lets the reloaded scene start before the flag goes up again. A start lowers its own mode's
  // flags, so one raised earlier would be lost.
  t.Frames(1);
  Raise(comflag());
  t.Seconds(5);
  // Two completions at 500 each, although the second unlocks nothing that the first did not.
  EXPECT_EQ(store().GetInt("Total_Cash"), 1000);
}

// --- timing of the sequences, in game seconds

TEST_P(LevelTest, CompletePanelFollowsFourAndAHalfSecondsAfterTheFlagAndTheClockRuns) {
  Play(4);
  Raise(comflag());
  // The checks stand at about 2.9, 3.1, 4.4 and 4.5 s after the flag, on either side of
  // CompleteMethod at 3 s and up to the panel, which follows 1.5 s later.
  t.Seconds(2.9f);
  EXPECT_TRUE(Active("Vehicles/V0"));  // still driving for 3 s
  EXPECT_TRUE(Active("Canvas/Controls"));
  t.Seconds(0.2f);
  EXPECT_FALSE(Active("Vehicles/V0"));  // CompleteMethod
  EXPECT_FALSE(Active("CameraRig"));
  EXPECT_TRUE(Active("StandbyCamera"));
  EXPECT_TRUE(Active("Canvas/AdLoading"));
  EXPECT_FALSE(Active("Canvas/Controls"));
  t.Seconds(1.3f);
  EXPECT_FALSE(Active("Canvas/CompletePanel"));
  t.Seconds(0.1f);
  EXPECT_TRUE(Active("Canvas/CompletePanel"));
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  EXPECT_EQ(TimeScale(), 1);
}

TEST_P(LevelTest, FailPanelAndFreezeComeOneAndAHalfSecondsAfterFailMethod) {
  Play(4);
  Raise(failfalg());
  EXPECT_TRUE(Active("Canvas/AdLoading"));
  EXPECT_TRUE(Active("StandbyCamera"));
  // Mode four shows the fail panel at once; every mode freezes 1.5 s later.
  EXPECT_EQ(Active("Canvas/FailPanel"), M().mode->panelsBeforeFreeze);
  // 1.45 s and then 1.55 s bracket the freeze, so a clock stopped too early fails as surely as one
  // stopped too late.
  t.Seconds(1.45f);
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_EQ(Active("Canvas/FailPanel"), M().mode->panelsBeforeFreeze);
  t.Seconds(0.1f);
  EXPECT_TRUE(Active("Canvas/FailPanel"));
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  EXPECT_EQ(TimeScale(), 0);
}

TEST_P(LevelTest, PauseFreezesAfterOneAndAHalfSecondsWhileTheCountdownGoesOn) {
  Play(0);  // 120 s
  t.Seconds(10);
  // The label starts one below the limit, at 119, so after 10 s it shows 109, which is 01:49.
  EXPECT_EQ(Label(), "01:49");
  Press("Canvas/Controls/Pause");
  EXPECT_FALSE(Active("Vehicles/V0"));
  EXPECT_TRUE(Active("Canvas/AdLoading"));
  EXPECT_EQ(Active("Canvas/PausePanel"), M().mode->panelsBeforeFreeze);
  t.Seconds(1.45f);
  EXPECT_EQ(TimeScale(), 1);
  t.Seconds(0.1f);
  EXPECT_TRUE(Active("Canvas/PausePanel"));
  EXPECT_EQ(TimeScale(), 0);
  EXPECT_EQ(Label(), "01:48");  // ticked once in the 1.5 s, then stands still
  // With the time scale at 0, these 30 s add nothing to game time, so the label must not move.
  t.Seconds(30);
  EXPECT_EQ(Label(), "01:48");
  // The slider still acts while frozen.
  Find("Canvas/SettingsPanel/Volume")->Get<Slider>()->SetValue(0.4f);
  t.Frames(1);
  EXPECT_FLOAT_EQ(store().GetFloat("soundvalue"), 0.4f);
  EXPECT_FLOAT_EQ(t.host->audio().volume, 0.4f);
  Press("Canvas/PausePanel/Resume");
  EXPECT_EQ(TimeScale(), 1);
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  EXPECT_TRUE(Active("Vehicles/V0"));
  EXPECT_TRUE(Active("CameraRig"));
  EXPECT_TRUE(Active("Canvas/Controls"));
  EXPECT_FALSE(Active("StandbyCamera"));
  // The freeze came 11.5 s into the run. The tick due at 12 s comes 0.5 s after the resume and the
  // one at 13 s after 1.5 s, so 1.1 s sees exactly one.
  t.Seconds(1.1f);
  EXPECT_EQ(Label(), "01:47");
}

TEST_P(LevelTest, PauseHoldsAPendingCompleteMethod) {
  Play(4);
  store().SetInt("Total_Cash", 0);
  Raise(comflag());
  t.Seconds(1);
  Press("Canvas/Controls/Pause");
  t.Seconds(1.6f);  // frozen 2.5 s after the flag
  t.Seconds(20);
  EXPECT_EQ(store().GetInt("Total_Cash"), 0);
  Press("Canvas/PausePanel/Resume");
  // The wait goes on from where it was frozen: 2.5 s plus 0.4 s is still short of the 3 s, and a
  // further 0.2 s passes it. The 20 s spent frozen do not count.
  t.Seconds(0.4f);
  EXPECT_EQ(store().GetInt("Total_Cash"), 0);
  t.Seconds(0.2f);
  EXPECT_EQ(store().GetInt("Total_Cash"), 500);
}

TEST_P(LevelTest, NextRaisesTheLevelAtOnceAndReloadsTheModeAfterThreeAndAHalfSeconds) {
  Play(4);
  store().SetInt(M().unlockedKey, 5);
  Raise(comflag());
  t.Seconds(5);
  Press("Canvas/CompletePanel/Next");
  // Checked before any time passes: the press itself stores the new level, which the reloaded
  // scene later reads to choose what to show.
  EXPECT_EQ(store().GetInt(M().currentKey), 5);
  EXPECT_TRUE(t.Logged("ddddddddddddddddddddddddd.............."));
  EXPECT_TRUE(t.Logged("nextispressseddddddddddddddddddddddddddd.............."));
  // 0.45 and 0.55 s bracket the loading screen at 0.5 s. The later steps reach 3.45 and 3.55 s,
  // around the reload at 3.5 s.
  t.Seconds(0.45f);
  EXPECT_FALSE(Active("Canvas/Loading"));
  t.Seconds(0.1f);
  EXPECT_TRUE(Active("Canvas/Loading"));
  t.Seconds(2.9f);
  EXPECT_TRUE(Active("Canvas/CompletePanel"));
  t.Seconds(0.1f);
  EXPECT_EQ(SceneName(), M().scene);
  EXPECT_FALSE(Active("Canvas/CompletePanel"));  // a fresh scene, on the next level
  EXPECT_TRUE(Active("Levels/Level5"));
}

TEST_P(LevelTest, HomeFromTheFrozenFailPanelRunsTheClockAndLoadsTheMainMenu) {
  Play(4);
  Raise(failfalg());
  t.Seconds(2);
  ASSERT_EQ(TimeScale(), 0);
  Press("Canvas/FailPanel/Home");
  // The press has to restart the clock first. The way out waits in game seconds, so at time scale
  // 0 neither the loading screen nor the menu would ever come.
  EXPECT_EQ(TimeScale(), 1);
  t.Seconds(0.55f);
  EXPECT_TRUE(Active("Canvas/Loading"));
  t.Seconds(2.9f);
  EXPECT_EQ(SceneName(), M().scene);
  t.Seconds(0.1f);
  EXPECT_EQ(SceneName(), "MainMenu");
}

struct LeaveCase {
  const char* button;
  std::string scene;  // empty: the mode's own
};

TEST_P(LevelTest, ReplayLevelsAndNextModeLeaveAtOnce) {
  for (LeaveCase c : {LeaveCase{"Canvas/FailPanel/Replay", ""},
                      LeaveCase{"Canvas/FailPanel/Levels", "levelselection"}}) {
    TestHost fresh{FixtureAssets("level")};
    fresh.host->progress().SetInt(M().currentKey, 4);
    ASSERT_TRUE(fresh.Boot(M().scene));
    *M().mode->failfalg = true;
    // 2 s is past the freeze, so both buttons are pressed on a stopped clock.
    fresh.Seconds(2);
    fresh.host->ClickButton(fresh.host->Find(c.button)->handle());
    fresh.Frames(1);
    EXPECT_EQ(fresh.host->scenes().ActiveSceneName(), c.scene.empty() ? M().scene : c.scene);
    if (c.scene.empty()) {
      EXPECT_EQ(fresh.host->clock().timeScale, 1);                   // the reloaded scene's start
      EXPECT_TRUE(fresh.host->Find("Levels/Level4")->activeSelf());  // the same level again
    }
  }
  Play(9);
  store().SetInt(M().unlockedKey, 9);
  Raise(comflag());
  t.Seconds(5);
  Press("Canvas/CompletePanel/NextMode");
  // No frame is run after the press, so the scene change has to be done by the time the click
  // returns.
  EXPECT_EQ(SceneName(), "ModeScene");
}

TEST_P(LevelTest, SchemeButtonsMoveOnlyTheHighlightAndSettingsDoNotPause) {
  store().SetInt("ControllType", 0);
  Play(4);
  Press("Canvas/Controls/Steering");
  EXPECT_TRUE(Active("Canvas/Controls/SteeringGlow"));
  EXPECT_FALSE(Active("Canvas/Controls/LeftRightGlow"));
  Press("Canvas/Controls/LeftRight");
  EXPECT_FALSE(Active("Canvas/Controls/SteeringGlow"));
  EXPECT_TRUE(Active("Canvas/Controls/LeftRightGlow"));
  // Only the glow moves in the level; the saved scheme keeps the value set before the start.
  EXPECT_EQ(store().GetInt("ControllType"), 0);
  Press("Canvas/Controls/Settings");
  EXPECT_TRUE(Active("Canvas/SettingsPanel"));
  EXPECT_EQ(TimeScale(), 1);
  Press("Canvas/SettingsPanel/Close");
  EXPECT_FALSE(Active("Canvas/SettingsPanel"));
}

// --- countdown

TEST(LevelTimeLabel, MinutesAndSeconds) {
  // The pairs sit at the turning points: 59 to 60 carries into minutes, 599 to 600 fills both
  // minute digits, and 6000 shows that minutes grow to three digits instead of turning into hours.
  const std::pair<int, const char*> cases[] = {
      {119, "01:59"}, {64, "01:04"},  {60, "01:00"},  {59, "00:59"},   {9, "00:09"},
      {0, "00:00"},   {599, "09:59"}, {600, "10:00"}, {3599, "59:59"}, {6000, "100:00"}};
  for (auto [r, text] : cases) EXPECT_EQ(ParkingController::FormatTimeLeft(r), text) << r;
}

TEST_P(LevelTest, CountdownOfOneHundredTwentySeconds) {
  Play(0);
  // The label reads 119 at once, 60 after 59 s and 0 after 119 s. The last second is spent at
  // 00:00, and only at its end is the time over.
  EXPECT_EQ(Label(), "01:59");
  t.Seconds(59);
  EXPECT_EQ(Label(), "01:00");
  t.Seconds(60);
  EXPECT_EQ(Label(), "00:00");
  t.Seconds(0.95f);
  EXPECT_FALSE(C()->TimeOver);
  t.Seconds(0.05f);
  EXPECT_TRUE(C()->TimeOver);  // 120 s after the start
  t.Frames(1);
  EXPECT_FALSE(C()->flagtrueonce);
}

TEST_P(LevelTest, CountdownOfOneAndOfZeroSeconds) {
  Play(1);
  // One second minus the first step already shows zero, yet the run is not lost until that second
  // has passed.
  EXPECT_EQ(Label(), "00:00");
  EXPECT_FALSE(C()->TimeOver);
  t.Seconds(1);
  EXPECT_TRUE(C()->TimeOver);

  TestHost zero{FixtureAssets("level")};
  zero.host->progress().SetInt(M().currentKey, 2);
  ASSERT_TRUE(zero.Boot(M().scene));
  auto* c = zero.Script<ParkingController>("Controller");
  EXPECT_TRUE(c->TimeOver);  // during the start procedure
  zero.Frames(1);
  EXPECT_FALSE(c->flagtrueonce);  // failed on the first frame step
}

TEST_P(LevelTest, CountdownRunsOnBehindTheCompletePanel) {
  Play(0);
  Raise(comflag());
  // 130 s passes the 120 s limit while the complete panel is up. TimeOver is still set, but with
  // the result already taken it must not bring up the fail panel.
  t.Seconds(130);
  EXPECT_EQ(Label(), "00:00");
  EXPECT_TRUE(C()->TimeOver);
  EXPECT_TRUE(Active("Canvas/CompletePanel"));
  EXPECT_FALSE(Active("Canvas/FailPanel"));
}

TEST_P(LevelTest, TenMinuteLimitShowsAllItsMinutes) {
  Play(3);  // 660 s
  // 660 less one is 659, or 10:59. After 60 s, 599 remain, which takes the label from two-digit
  // minutes back to a leading zero.
  EXPECT_EQ(Label(), "10:59");
  t.Seconds(60);
  EXPECT_EQ(Label(), "09:59");
}

INSTANTIATE_TEST_SUITE_P(Modes, LevelTest, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
}  // namespace bp::test
