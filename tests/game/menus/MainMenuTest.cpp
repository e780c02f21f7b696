/*
 * Boots the game's own menu and splash scenes in a test host and drives them by calling the menu
 * script, moving its slider and letting frames or seconds pass. The results are read from what the
 * host shares between scenes: the saved store, the audio volume, the clock, the opened links and
 * the active scene. Ad calls are collected in order by a spy, and taking them empties its list, so
 * a test first discards those made at start-up. Stored values have to be in place before the boot,
 * because the menu reads them as it starts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "MenuTestSupport.hpp"
#include "game/menus/Gun_Selection.hpp"
#include "game/menus/Main_Controller.hpp"
#include "game/menus/SplashProgress.hpp"
#include "engine/Input.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::InFrame;
using test::MenuAdsSpy;
using test::TestHost;
using Calls = std::vector<std::string>;

// The main menu of the game's own scene, on a store prepared before it starts.
struct MainMenu {
  // The order counts: the store is filled and the clock frozen before Boot, so the menu's start
  // meets both. Failure is reported with EXPECT because gtest's ASSERT macros return from the
  // function, which a constructor doesn't allow; a test may therefore go on with a null menu.
  explicit MainMenu(const std::function<void(SavedProgress&)>& before = {}) {
    if (before) before(t.host->progress());
    t.host->clock().timeScale = 0;  // as a paused level leaves it
    EXPECT_TRUE(t.Boot("MainMenu")) << (t.lines.empty() ? "" : t.lines.back());
    menu = t.Script<Main_Controller>("MainMenuController");
  }
  SavedProgress& store() { return t.host->progress(); }
  uint32_t clicks() { return menu->btnclicksound->plays; }
  // Calls the handler directly, bypassing the scene's buttons; their wiring is checked by the test
  // that collects the handler names.
  void Press(const std::string& name) { menu->All_mainbtnController(name); }

  // Must stay ahead of ads, which is constructed from it: members are initialised in declaration
  // order.
  TestHost t{GameAssets()};
  MenuAdsSpy ads{t};
  // Belongs to the scene booted here, so a test that loads the menu again looks the script up
  // anew.
  Main_Controller* menu = nullptr;
};

TEST(MainMenuTest, FirstRunWritesTheDefaultsAndSetsUpTheBanners) {
  MainMenu m;
  ASSERT_TRUE(m.menu);
  EXPECT_EQ(m.t.host->clock().timeScale, 1);
  EXPECT_EQ(m.store().GetFloat("soundvalue"), 1.0f);
  EXPECT_EQ(m.menu->soundslider->value, 1.0f);
  EXPECT_EQ(m.store().GetInt("ControllType"), 2);
  EXPECT_EQ(m.store().GetInt("Total_Cash"), 100);
  EXPECT_EQ(m.ads.Take(), (Calls{"hide BottomLeft", "hide BottomRight", "show TopLeft", "show TopRight"}));
  // The highlights are the scene's: steering on.
  EXPECT_TRUE(m.menu->steeringglow->activeSelf());
  EXPECT_FALSE(m.menu->leftrightglow->activeSelf());
}

// What the player stored is kept at the next visit; only never-written keys get defaults,
// and cash spent down to exactly 0 comes back as the starting 100.
TEST(MainMenuTest, StartKeepsStoredChoicesAndRefillsEmptyCash) {
  struct Case {
    const char* what;
    std::function<void(SavedProgress&)> before;
    float soundvalue;
    int controll;
    int cash;
  };
  const Case cases[] = {
      {"volume left at zero", [](SavedProgress& s) { s.SetFloat("soundvalue", 0); }, 0.0f, 2, 100},
      {"volume at 0.4", [](SavedProgress& s) { s.SetFloat("soundvalue", 0.4f); }, 0.4f, 2, 100},
      {"left/right controls", [](SavedProgress& s) { s.SetInt("ControllType", 0); }, 1.0f, 0, 100},
      {"steering controls", [](SavedProgress& s) { s.SetInt("ControllType", 2); }, 1.0f, 2, 100},
      {"cash spent to 0", [](SavedProgress& s) { s.SetInt("Total_Cash", 0); }, 1.0f, 2, 100},
      {"cash 1", [](SavedProgress& s) { s.SetInt("Total_Cash", 1); }, 1.0f, 2, 1},
      {"cash 2600", [](SavedProgress& s) { s.SetInt("Total_Cash", 2600); }, 1.0f, 2, 2600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Exact comparison of floats works here because the stored number is handed on without
    // arithmetic.
    MainMenu m(c.before);
    EXPECT_EQ(m.store().GetFloat("soundvalue"), c.soundvalue);
    EXPECT_EQ(m.menu->soundslider->value, c.soundvalue);
    EXPECT_EQ(m.store().GetInt("ControllType"), c.controll);
    EXPECT_EQ(m.store().GetInt("Total_Cash"), c.cash);
  }
}

TEST(MainMenuTest, LeftRightChoiceAndSilentSliderSurviveTheNextVisit) {
  MainMenu m;
  m.Press("leftright");
  m.menu->soundslider->SetValue(0);
  // The slider's value reaches the store during a frame, so this one has to run before the scene
  // is loaded again. The frame after the reload lets the new menu apply the stored 0 to the audio.
  m.t.Frames(1);
  m.t.host->scenes().LoadScene("MainMenu");
  auto* again = m.t.Script<Main_Controller>("MainMenuController");
  m.t.Frames(1);
  EXPECT_EQ(m.store().GetInt("ControllType"), 0);
  EXPECT_EQ(again->soundslider->value, 0.0f);
  EXPECT_EQ(m.t.host->audio().volume, 0.0f);
}

TEST(MainMenuTest, EverySliderFrameSetsVolumeAndStoresIt) {
  MainMenu m;
  m.menu->soundslider->SetValue(0.25f);
  m.t.Frames(1);
  EXPECT_EQ(m.t.host->audio().volume, 0.25f);
  EXPECT_EQ(m.store().GetFloat("soundvalue"), 0.25f);
}

// Each of the fifteen buttons, and names outside the table: the click always plays first.
TEST(MainMenuTest, ButtonTable) {
  const std::string privacy = "https://example.com/placeholder/busparking/privacy";
  // The before step puts the menu in a state the button must change. "cross" opens the panel
  // first, for instance, since a panel that was closed anyway would prove nothing.
  struct Case {
    const char* name;
    std::function<void(MainMenu&)> before;
    std::function<void(MainMenu&)> check;
  };
  auto none = [](MainMenu&) {};
  const Case cases[] = {
      {"setting", none, [](MainMenu& m) { EXPECT_TRUE(m.menu->settingpannel->activeSelf()); }},
      {"cross", [](MainMenu& m) { m.menu->settingpannel->SetActive(true); },
       [](MainMenu& m) { EXPECT_FALSE(m.menu->settingpannel->activeSelf()); }},
      {"oksetting", [](MainMenu& m) { m.menu->settingpannel->SetActive(true); },
       [](MainMenu& m) { EXPECT_FALSE(m.menu->settingpannel->activeSelf()); }},
      {"exit", none,
       [](MainMenu& m) {
         EXPECT_TRUE(m.menu->adLoading->activeSelf());
         EXPECT_FALSE(m.menu->exitpannel->activeSelf());
       }},
      {"missions", none,
       [](MainMenu& m) {
         // The loading panel is up at once, while the scene itself changes some frames later;
         // "store" below gets there without the panel.
         EXPECT_TRUE(m.menu->loadingPanel->activeSelf());
         m.t.Frames(3);
         EXPECT_EQ(m.t.host->scenes().ActiveSceneName(), "garage");
       }},
      {"store", none,
       [](MainMenu& m) {
         EXPECT_FALSE(m.menu->loadingPanel->activeSelf());
         m.t.Frames(3);
         EXPECT_EQ(m.t.host->scenes().ActiveSceneName(), "Gun Selection");
       }},
      {"soundon", [](MainMenu& m) { m.store().SetInt("music", 1); },
       [](MainMenu& m) {
         EXPECT_EQ(m.t.host->audio().volume, 1.0f);
         EXPECT_EQ(m.store().GetInt("music"), 0);
       }},
      {"soundoff", none,
       [](MainMenu& m) {
         // Read before another frame runs, because the slider would then set the volume again.
         EXPECT_EQ(m.t.host->audio().volume, 0.0f);
         EXPECT_EQ(m.store().GetInt("music"), 1);
       }},
      {"yes", none, [](MainMenu& m) { EXPECT_TRUE(m.t.host->quitRequested()); }},
      {"no", [](MainMenu& m) { m.menu->exitpannel->SetActive(true); },
       [](MainMenu& m) {
         EXPECT_FALSE(m.menu->exitpannel->activeSelf());
         EXPECT_EQ(m.ads.Take(), Calls{"hide BottomLeft"});
       }},
      {"steering", [](MainMenu& m) { m.Press("leftright"); },
       [](MainMenu& m) {
         EXPECT_TRUE(m.menu->steeringglow->activeSelf());
         EXPECT_FALSE(m.menu->leftrightglow->activeSelf());
         EXPECT_EQ(m.store().GetInt("ControllType"), 2);
       }},
      {"leftright", none,
       [](MainMenu& m) {
         EXPECT_TRUE(m.menu->leftrightglow->activeSelf());
         EXPECT_FALSE(m.menu->steeringglow->activeSelf());
         EXPECT_EQ(m.store().GetInt("ControllType"), 0);
       }},
      {"privacy", none,
       [&](MainMenu& m) { EXPECT_EQ(m.t.host->links().opened(), std::vector<std::string>{privacy}); }},
      {"rateus", none,
       [](MainMenu& m) {
         ASSERT_EQ(m.t.host->links().opened().size(), 1u);
         EXPECT_EQ(m.t.host->links().opened()[0], m.menu->rateusurl);
       }},
      {"moregames", none,
       [](MainMenu& m) {
         ASSERT_EQ(m.t.host->links().opened().size(), 1u);
         EXPECT_EQ(m.t.host->links().opened()[0], m.menu->moregamesurl);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainMenu m;
    c.before(m);
    m.ads.Take();
    // Counted after the before step, which may press a button itself: for "steering" the count
    // goes from 1 to 2, not from 0 to 1.
    uint32_t clicks = m.clicks();
    m.Press(c.name);
    EXPECT_EQ(m.clicks(), clicks + 1);
    c.check(m);
  }
}

TEST(MainMenuTest, SceneHasOneButtonForEachOfTheFifteenNames) {
  MainMenu m;
  // A multiset, so that two buttons passing the same name fail the comparison, as a missing one
  // does. Clicks bound to other handlers are left out.
  std::multiset<std::string> names;
  m.t.host->objects().ForEach([&](SceneObject& o) {
    if (auto* b = o.Get<Button>())
      for (auto& click : b->onClick)
        if (click.handler == "All_mainbtnController") names.insert(click.stringArg);
  });
  EXPECT_EQ(names, (std::multiset<std::string>{"setting", "cross", "exit", "missions", "store",
                                               "soundon", "soundoff", "yes", "no", "oksetting",
                                               "steering", "leftright", "privacy", "rateus",
                                               "moregames"}));
}

TEST(MainMenuTest, NameOutsideTheTableOnlyClicks) {
  // Names must match exactly: other capitals or a trailing space are not accepted, and "busad" is
  // a method of the controller but no entry of the table.
  for (const char* name : {"", "Setting", "missions ", "play", "busad"}) {
    SCOPED_TRACE(name);
    MainMenu m;
    m.ads.Take();
    auto keys = m.store().All().size();
    float volume = m.t.host->audio().volume;
    m.Press(name);
    EXPECT_EQ(m.clicks(), 1u);
    for (auto* panel : {&m.menu->settingpannel, &m.menu->exitpannel, &m.menu->adLoading,
                        &m.menu->loadingPanel, &m.menu->leftrightglow})
      EXPECT_FALSE((*panel)->activeSelf()) << (*panel)->Path();
    EXPECT_TRUE(m.menu->steeringglow->activeSelf());
    EXPECT_EQ(m.store().All().size(), keys);
    EXPECT_EQ(m.t.host->audio().volume, volume);
    EXPECT_TRUE(m.t.host->links().opened().empty());
    EXPECT_TRUE(m.ads.Take().empty());
    // The table's scene changes are complete after three frames, so one started by mistake would
    // show by now.
    m.t.Frames(3);
    EXPECT_EQ(m.t.host->scenes().ActiveSceneName(), "MainMenu");
    EXPECT_FALSE(m.t.host->quitRequested());
  }
}

TEST(MainMenuTest, EveryOutgoingLinkIsAnHttpsPlaceholderWithItsReferrer) {
  MainMenu m;
  // These four run before the three buttons, so they fill entries 0 to 3 of the opened links. The
  // index test below relies on that order to pick the ones that need a referrer.
  for (auto handler : {&Main_Controller::busad, &Main_Controller::armybusad,
                       &Main_Controller::carparkad, &Main_Controller::truckad})
    (m.menu->*handler)();
  for (const char* name : {"privacy", "rateus", "moregames"}) m.Press(name);
  const auto& opened = m.t.host->links().opened();
  ASSERT_EQ(opened.size(), 7u);
  for (size_t i = 0; i < opened.size(); ++i) {
    EXPECT_TRUE(opened[i].starts_with("https://example.com/")) << opened[i];
    if (i < 4) {
      EXPECT_NE(opened[i].find("referrer="), std::string::npos) << opened[i];
      EXPECT_NE(opened[i].find("mainmenu"), std::string::npos) << opened[i];
    }
  }
}

// "soundon"/"soundoff" last one frame here; the slider rules this screen, "music" the shop's.
TEST(MainMenuTest, SoundChoiceCountsOnlyInTheShop) {
  struct Case {
    const char* button;
    float shopVolume;
  };
  for (const Case c : {Case{"soundoff", 0.0f}, Case{"soundon", 1.0f}}) {
    SCOPED_TRACE(c.button);
    // 0.6 differs from both shop volumes, 0 and 1, so each check can tell whether the slider's
    // value or the "music" flag was in force.
    MainMenu m([](SavedProgress& s) { s.SetFloat("soundvalue", 0.6f); });
    m.Press(c.button);
    m.t.Frames(1);
    EXPECT_EQ(m.t.host->audio().volume, 0.6f);
    EXPECT_EQ(m.store().GetFloat("soundvalue"), 0.6f);
    m.Press("store");
    m.t.Frames(3);
    ASSERT_EQ(m.t.host->scenes().ActiveSceneName(), "Gun Selection");
    EXPECT_EQ(m.t.host->audio().volume, c.shopVolume);
    for (const char* scene : {"ModeScene", "levelselection"}) {
      m.t.host->scenes().LoadScene(scene);
      EXPECT_EQ(m.t.host->audio().volume, 0.6f) << scene;
    }
  }
}

// Steps closely around two moments. The interstitial comes between 0.95 and 1.05 s after the
// press, the confirmation with its banner between 1.45 and 1.55 s, and the loading card stays up
// until then.
TEST(MainMenuTest, ExitOpensTheConfirmationBehindAnInterstitial) {
  MainMenu m;
  m.ads.Take();
  m.Press("exit");
  m.t.Seconds(0.95f);
  EXPECT_TRUE(m.ads.Take().empty());
  m.t.Seconds(0.1f);
  EXPECT_EQ(m.ads.Take(), Calls{"interstitial"});
  EXPECT_TRUE(m.menu->adLoading->activeSelf());
  m.t.Seconds(0.4f);
  EXPECT_FALSE(m.menu->exitpannel->activeSelf());
  m.t.Seconds(0.1f);
  EXPECT_EQ(m.ads.Take(), Calls{"show BottomLeft"});
  EXPECT_FALSE(m.menu->adLoading->activeSelf());
  EXPECT_TRUE(m.menu->exitpannel->activeSelf());
}

// The second press neither restarts nor cancels the first. With waits of about 1 and 1.5 s, the
// interstitials fall near 1.0 and 1.2 s and the banners near 1.5 and 1.7 s, which gives the order
// expected below.
TEST(MainMenuTest, ExitPressedTwiceRunsTwoSequences) {
  MainMenu m;
  m.ads.Take();
  m.Press("exit");
  m.t.Seconds(0.2f);
  m.Press("exit");
  m.t.Seconds(2);
  EXPECT_EQ(m.ads.Take(), (Calls{"interstitial", "interstitial", "show BottomLeft", "show BottomLeft"}));
  EXPECT_TRUE(m.menu->exitpannel->activeSelf());
}

// The waits run on scaled time: three seconds at scale 0 count for nothing, and the 1.6 s
// afterwards just cover the full sequence of about 1.5 s.
TEST(MainMenuTest, ExitWaitsStandStillWhileTheClockIsFrozen) {
  MainMenu m;
  m.Press("exit");
  m.t.host->clock().timeScale = 0;
  m.t.Seconds(3);
  EXPECT_FALSE(m.menu->exitpannel->activeSelf());
  m.t.host->clock().timeScale = 1;
  m.t.Seconds(1.6f);
  EXPECT_TRUE(m.menu->exitpannel->activeSelf());
}

TEST(MainMenuTest, StalledBackgroundLoadKeepsTheMenuRunning) {
  MainMenu m;
  // Set before the press, so the load begun by "missions" never finishes. The slider value
  // arriving in the store shows that the menu's frames still run behind the loading panel.
  m.t.host->scenes().stallBackgroundLoads = true;
  m.Press("missions");
  m.menu->soundslider->SetValue(0.3f);
  m.t.Seconds(5);
  EXPECT_EQ(m.t.host->scenes().ActiveSceneName(), "MainMenu");
  EXPECT_TRUE(m.menu->loadingPanel->activeSelf());
  EXPECT_EQ(m.store().GetFloat("soundvalue"), 0.3f);
}

TEST(MainMenuTest, LoadsceneGoesToTheNamedScene) {
  MainMenu m;
  // The scene is active as soon as the call returns; no frames are needed, unlike after
  // "missions".
  m.menu->loadscene("MainMode");
  EXPECT_EQ(m.t.host->scenes().ActiveSceneName(), "MainMode");
}

TEST(SplashTest, FourBannersAfterOneSecondThenTheMainMenu) {
  TestHost t(GameAssets());
  MenuAdsSpy ads(t);
  t.host->clock().timeScale = 0;
  ASSERT_TRUE(t.Boot());
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "Splash");
  EXPECT_EQ(t.host->clock().timeScale, 1);
  ASSERT_TRUE(t.host->Find("AdsManager"));
  ads.Take();  // the ad start-up's own calls
  auto* bar = t.host->Find("Canvas/LoadingCard/ProgressBar")->Get<Slider>();
  t.Seconds(0.95f);
  EXPECT_TRUE(ads.Take().empty());
  t.Seconds(0.1f);
  EXPECT_EQ(ads.Take(), (Calls{"show TopLeft", "show TopRight", "show BottomRight", "show BottomLeft"}));
  t.Seconds(2.5f);
  EXPECT_NEAR(bar->value, 0.5f, 0.02f);
  t.Seconds(3.35f);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "Splash");
  EXPECT_TRUE(ads.Take().empty());
  t.Seconds(0.1f);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "MainMenu");
  // The menu's own start, and no second round of splash banners.
  EXPECT_EQ(ads.Take(), (Calls{"hide BottomLeft", "hide BottomRight", "show TopLeft", "show TopRight"}));
}

}  // namespace
}  // namespace bp
