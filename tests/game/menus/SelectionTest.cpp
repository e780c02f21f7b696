/*
 * Boots the play-style chooser, the parking-mode chooser and the level list, calls their button
 * handlers directly and checks what they store, show and load. Each test has a host of its own, so
 * saved progress starts afresh, while the static MainMode::isDay carries over from one test to the
 * next. Stored values and the ad spy have to be in place before Boot, because the screens' start
 * code already reads the one and calls the other. Checks on a screen that is about to be left run
 * inside InFrame, and the scene it leads to is read afterwards.
 */
#include <gtest/gtest.h>

#include "MenuTestSupport.hpp"
#include "game/menus/MainMode.hpp"
#include "game/menus/Mode_Controller.hpp"
#include "game/menus/level_Controller.hpp"
#include "game/menus/levellocker.hpp"
#include "engine/Input.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::InFrame;
using test::MenuAdsSpy;
using test::TestHost;
using Calls = std::vector<std::string>;

std::string Scene(TestHost& t) { return t.host->scenes().ActiveSceneName(); }

// --- play-style chooser

TEST(MainModeTest, StartSetsDayAndLeavesTheClock) {
  TestHost t(GameAssets());
  // The flag is static and may hold any value from an earlier test, so it is set to the opposite
  // of what start must give.
  MainMode::isDay = false;
  // Half speed is neither stopped nor normal, so a start that wrote 0 or 1 to the clock would
  // show.
  t.host->clock().timeScale = 0.5f;
  ASSERT_TRUE(t.Boot("MainMode"));
  EXPECT_TRUE(MainMode::isDay);
  EXPECT_EQ(t.host->clock().timeScale, 0.5f);
}

TEST(MainModeTest, EachChoiceSetsDayNightPanelAndScene) {
  struct Case {
    void (MainMode::*handler)();
    const char* name;
    bool isDay;
    bool loadingPanel;
    const char* scene;
  };
  // Only the parking choice goes on without the loading panel. Going back to the garage also
  // leaves the flag at day, as start set it.
  const Case cases[] = {
      {&MainMode::ParkingMode, "ParkingMode", true, false, "ModeScene"},
      {&MainMode::DayMode, "DayMode", true, true, "FreeMode"},
      {&MainMode::NightMode, "NightMode", false, true, "FreeMode"},
      {&MainMode::BackToGarage, "BackToGarage", true, true, "garage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t(GameAssets());
    ASSERT_TRUE(t.Boot("MainMode"));
    // The handler and the panel check share one frame, because the load at its end replaces the
    // scene that holds the chooser.
    InFrame(t, [&] {
      auto* chooser = t.Script<MainMode>("MainModeController");
      (chooser->*c.handler)();
      EXPECT_EQ(MainMode::isDay, c.isDay);
      EXPECT_EQ(chooser->loadingPanel->activeSelf(), c.loadingPanel);
    });
    EXPECT_EQ(Scene(t), c.scene);
  }
}

TEST(MainModeTest, NightIsForgottenAtTheNextVisit) {
  TestHost t(GameAssets());
  ASSERT_TRUE(t.Boot("MainMode"));
  // Outside a frame the load happens at once, so the next line already sees FreeMode without
  // running a frame.
  t.Script<MainMode>("MainModeController")->NightMode();
  ASSERT_EQ(Scene(t), "FreeMode");
  EXPECT_FALSE(MainMode::isDay);
  // A fresh load runs the chooser's start again, and that puts the flag back to day.
  t.host->scenes().LoadScene("MainMode");
  EXPECT_TRUE(MainMode::isDay);
}

TEST(MainModeTest, FreeDriveAndBackSwapThePanels) {
  TestHost t(GameAssets());
  ASSERT_TRUE(t.Boot("MainMode"));
  auto* chooser = t.Script<MainMode>("MainModeController");
  EXPECT_TRUE(chooser->mainModeSelection->activeSelf());
  EXPECT_FALSE(chooser->freeModeSelection->activeSelf());
  chooser->FreeMode();
  EXPECT_FALSE(chooser->mainModeSelection->activeSelf());
  EXPECT_TRUE(chooser->freeModeSelection->activeSelf());
  chooser->Back();
  EXPECT_TRUE(chooser->mainModeSelection->activeSelf());
  EXPECT_FALSE(chooser->freeModeSelection->activeSelf());
}

// --- parking-mode chooser

TEST(ModeControllerTest, StartRunsTheClockAppliesTheVolumeAndShowsTopBanners) {
  TestHost t(GameAssets());
  // The spy comes before Boot: it binds the ad service and empties its journal, so Take returns
  // just what the screen's start asked for.
  MenuAdsSpy ads(t);
  t.host->progress().SetFloat("soundvalue", 0.35f);
  t.host->clock().timeScale = 0;
  ASSERT_TRUE(t.Boot("ModeScene"));
  EXPECT_EQ(t.host->clock().timeScale, 1);
  EXPECT_EQ(t.host->audio().volume, 0.35f);
  EXPECT_EQ(ads.Take(), (Calls{"show TopLeft", "show TopRight"}));
}

TEST(ModeControllerTest, ModeButtonsStoreTheirNumberAndOpenTheLevelList) {
  void (Mode_Controller::*buttons[])() = {&Mode_Controller::Modebtn1, &Mode_Controller::Modebtn2,
                                          &Mode_Controller::Modebtn3, &Mode_Controller::Modebtn4};
  // Modes count from 1 and the table from 0, so mode 3 presses buttons[2], which is Modebtn3, and
  // must store 3.
  for (int mode = 1; mode <= 4; ++mode) {
    SCOPED_TRACE(mode);
    void (Mode_Controller::*press)() = buttons[mode - 1];  // via a local: g++ 12 bounds checks misread a member call through the array
    TestHost t(GameAssets());
    ASSERT_TRUE(t.Boot("ModeScene"));
    InFrame(t, [&] {
      auto* chooser = t.Script<Mode_Controller>("ModeController");
      (chooser->*press)();
      EXPECT_EQ(chooser->btnmusic->plays, 1u);
    });
    EXPECT_EQ(t.host->progress().GetInt("mode"), mode);
    EXPECT_EQ(Scene(t), "levelselection");
  }
}

TEST(ModeControllerTest, LinksAreHttpsAndTheBusOneCarriesItsReferrer) {
  TestHost t(GameAssets());
  ASSERT_TRUE(t.Boot("ModeScene"));
  auto* chooser = t.Script<Mode_Controller>("ModeController");
  chooser->busad();
  chooser->bikestunts();
  const auto& opened = t.host->links().opened();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_TRUE(opened[0].starts_with("https://example.com/"));
  EXPECT_NE(opened[0].find("referrer="), std::string::npos);
  EXPECT_TRUE(opened[1].starts_with("https://example.com/"));
}

// --- level list

struct LevelList {
  // Mode 0 leaves the mode key unwritten, and a negative unlocked leaves the unlock key unwritten.
  // An unlocked value of 0 or more needs a mode from 1 to 4, since it picks the key by mode - 1.
  // All of it is stored before Boot, and the clock is stopped so that a test can see start set it
  // running.
  explicit LevelList(int mode, int unlocked = -1) {
    if (mode != 0) t.host->progress().SetInt("mode", mode);
    if (unlocked >= 0) t.host->progress().SetInt(kUnlockKeys[mode - 1], unlocked);
    t.host->clock().timeScale = 0;
    EXPECT_TRUE(t.Boot("levelselection"));
    list = t.Script<level_Controller>("LevelController");
    t.Frames(1);
  }
  // Takes modes 1 to 4 only; the table is indexed without a check.
  SceneObject* Panel(int mode) {
    const Ref<SceneObject>* panels[] = {&list->mode1pannel, &list->mode2pannel, &list->mode3pannel,
                                        &list->mode4pannel};
    return panels[mode - 1]->get();
  }
  levellocker* Locker(int mode) { return Panel(mode)->Get<levellocker>(); }
  // Whether level i of a mode shows no lock and can be pressed.
  bool Open(int mode, int i) {
    // The button's first child is its lock, so the order of the children in the scene matters
    // here.
    SceneObject* button = Locker(mode)->All_levelbtns[size_t(i)].get();
    bool unlocked = !button->GetChild(0)->activeSelf();
    // Lock and button must agree: a level without a lock that cannot be pressed, or the reverse,
    // fails here, and the result goes by the lock.
    EXPECT_EQ(unlocked, button->Get<Button>()->interactable) << "level " << i;
    return unlocked;
  }
  static constexpr const char* kUnlockKeys[] = {"ModeOnelevelOpen", "ModeTwolevelOpen",
                                                "ModeThreelevelOpen", "ModeFourlevelOpen"};

  // The order of these members matters. The spy needs a finished host, and both exist before the
  // constructor's body boots the scene. On the way out the spy goes first and unbinds the ad
  // service while the host is still there.
  TestHost t{GameAssets()};
  MenuAdsSpy ads{t};
  level_Controller* list = nullptr;
};

TEST(LevelListTest, ShowsThePanelOfTheStoredModeOnly) {
  // 0 and 5 lie on either side of the valid modes and must show no panel at all.
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    LevelList l(mode);
    EXPECT_EQ(l.t.host->clock().timeScale, 1);
    for (int panel = 1; panel <= 4; ++panel)
      EXPECT_EQ(l.Panel(panel)->activeSelf(), panel == mode) << "panel " << panel;
    EXPECT_EQ(l.ads.Take(), (Calls{"show TopLeft", "show TopRight"}));
  }
}

TEST(LevelListTest, EveryPanelHasTenLockedLevelsWithItsModesKey) {
  LevelList l(1);
  for (int mode = 1; mode <= 4; ++mode) {
    levellocker* locker = l.Locker(mode);
    ASSERT_TRUE(locker);
    EXPECT_EQ(locker->playerprename, LevelList::kUnlockKeys[mode - 1]);
    ASSERT_EQ(locker->All_levelbtns.size(), 10u);
    // Mode 1 is on show, and its unwritten key reads 0, which opens level 0. The hidden panels
    // keep all their locks.
    if (mode == 1) continue;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(l.Open(mode, i)) << "mode " << mode;
  }
}

TEST(LevelListTest, LockerOpensLevelsUpToTheStoredValueAndNeverPastTheLast) {
  struct Case {
    int unlocked;
    int open;  // levels 0 .. open-1 are open
  };
  // A stored n opens levels 0 to n, so 3 opens four. From 9 on all ten are open, and 10 or 250
  // must not reach past the list. The -1 row leaves the key unwritten.
  for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{3, 4}, Case{8, 9}, Case{9, 10}, Case{10, 10},
                       Case{250, 10}}) {
    for (int mode = 1; mode <= 4; ++mode) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " unlocked " + std::to_string(c.unlocked));
      LevelList l(mode, c.unlocked < 0 ? -1 : c.unlocked);
      int expected = c.unlocked < 0 ? 1 : c.open;  // a never-written key reads 0
      for (int i = 0; i < 10; ++i) EXPECT_EQ(l.Open(mode, i), i < expected) << "level " << i;
    }
  }
}

TEST(LevelListTest, OpenedLevelsStayOpenAndOtherModesKeysDoNotCount) {
  LevelList l(2, 4);
  // Read by mistake, this 9 would open all ten levels of mode 2. The 1 below would leave just two
  // open if the locker closed levels again, yet the five opened by the 4 must stay.
  l.t.host->progress().SetInt("ModeOnelevelOpen", 9);
  l.t.host->progress().SetInt("ModeTwolevelOpen", 1);
  l.t.Frames(1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(l.Open(2, i), i <= 4) << "level " << i;
}

struct Launch {
  void (level_Controller::*handler)(int);
  const char* key;
  const char* scene;
};
// Indexed by mode - 1; each mode keeps its chosen level under a key of its own.
const Launch kLaunches[] = {
    {&level_Controller::allbtn_number, "CurrentLevel", "junglemode"},
    {&level_Controller::mode2levelbtn, "CurrentLevel2", "SnowMode"},
    {&level_Controller::mode3levelbtn, "CurrentLevel3", "DesertScene"},
    {&level_Controller::mode4levelbtn, "CurrentLevel4", "MountainScene"},
};

TEST(LevelListTest, LaunchShowsAdLoadingThenInterstitialAndBannersThenTheScene) {
  for (int mode = 1; mode <= 4; ++mode) {
    const Launch& launch = kLaunches[mode - 1];
    SCOPED_TRACE(launch.scene);
    LevelList l(mode, 9);
    // Drops the two top banners from the screen's start, so later Takes hold the launch's calls
    // only.
    l.ads.Take();
    (l.list->*launch.handler)(6);
    EXPECT_EQ(l.list->btnclick->plays, 1u);
    EXPECT_EQ(l.t.host->progress().GetInt(launch.key), 6);
    EXPECT_TRUE(l.list->adLoading->activeSelf());
    EXPECT_FALSE(l.list->loadingpannel->activeSelf());
    // The checks straddle the two waits: nothing at 0.95 s, ads at 1.05 s, still the level list at
    // 2.95 s and the new scene at 3.05 s. That pins the ad to 1 s after the press and the load to
    // 2 s after the ad.
    l.t.Seconds(0.95f);
    EXPECT_TRUE(l.ads.Take().empty());
    EXPECT_TRUE(l.list->adLoading->activeSelf());
    l.t.Seconds(0.1f);
    EXPECT_EQ(l.ads.Take(), (Calls{"interstitial", "show BottomLeft", "show BottomRight"}));
    EXPECT_TRUE(l.list->loadingpannel->activeSelf());
    EXPECT_FALSE(l.list->adLoading->activeSelf());
    l.t.Seconds(1.9f);
    EXPECT_EQ(Scene(l.t), "levelselection");
    l.t.Seconds(0.1f);
    EXPECT_EQ(Scene(l.t), launch.scene);
    EXPECT_EQ(l.t.host->progress().GetInt(launch.key), 6);
  }
}

TEST(LevelListTest, SecondPressRunsASecondLaunchAndTheFirstToEndLoads) {
  LevelList l(1, 9);
  l.ads.Take();
  l.list->allbtn_number(2);
  l.t.Seconds(0.5f);
  l.list->allbtn_number(5);
  EXPECT_EQ(l.t.host->progress().GetInt("CurrentLevel"), 5);
  l.t.Seconds(0.55f);
  EXPECT_EQ(l.ads.Take(), (Calls{"interstitial", "show BottomLeft", "show BottomRight"}));
  l.t.Seconds(0.5f);
  EXPECT_EQ(l.ads.Take(), (Calls{"interstitial", "show BottomLeft", "show BottomRight"}));
  l.t.Seconds(1.5f);  // 3.05 s after the first press
  EXPECT_EQ(Scene(l.t), "junglemode");
  EXPECT_EQ(l.t.host->progress().GetInt("CurrentLevel"), 5);
}

TEST(LevelListTest, LeavingBeforeTheLaunchEndsKeepsTheLevelButLoadsNothing) {
  LevelList l(3, 9);
  l.list->mode3levelbtn(7);
  l.t.Seconds(1.5f);
  // At 1.5 s the ad step is over and the load still 1.5 s away. The click sound has played twice
  // by then, once for the level and once for Back.
  InFrame(l.t, [&] {
    l.list->Back();
    EXPECT_EQ(l.list->btnclick->plays, 2u);
  });
  ASSERT_EQ(Scene(l.t), "ModeScene");
  // Runs well past the moment the load was due, to show that the launch ended with its scene.
  l.t.Seconds(4);
  EXPECT_EQ(Scene(l.t), "ModeScene");
  EXPECT_EQ(l.t.host->progress().GetInt("CurrentLevel3"), 7);
}

TEST(LevelListTest, StartAppliesTheStoredVolume) {
  // Uses a bare host, since LevelList would boot the scene before the volume could be stored.
  TestHost t(GameAssets());
  t.host->progress().SetFloat("soundvalue", 0.2f);
  ASSERT_TRUE(t.Boot("levelselection"));
  EXPECT_EQ(t.host->audio().volume, 0.2f);
}

}  // namespace
}  // namespace bp
