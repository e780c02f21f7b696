// Free drive: the countdown label and ticks, pick-ups, the pause, settings and time-up paths
// with their waits and ad calls, and the buttons that leave the scene.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/FollowCamera.hpp"
#include "game/ads/AdNetworks.hpp"
#include "game/level/FreeMode.hpp"
#include "game/level/FreeModePlayer.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

// The time is in whole seconds.
struct TimeTextCase {
  int time;
  const char* text;
};

class TimeText : public ::testing::TestWithParam<TimeTextCase> {};

// Neither part is padded: 65 is 1 minute and 5 seconds and reads "1:5", while 600 reads "10:0".
TEST_P(TimeText, MinutesAndSecondsWithoutLeadingZeros) {
  EXPECT_EQ(FreeMode::TimeText(GetParam().time), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Labels, TimeText,
                         ::testing::Values(TimeTextCase{0, "0:0"}, TimeTextCase{9, "0:9"},
                                           TimeTextCase{65, "1:5"}, TimeTextCase{600, "10:0"},
                                           TimeTextCase{59, "0:59"}, TimeTextCase{3599, "59:59"}));

// Boots the free drive scene with the second vehicle chosen, five seconds on the clock and test
// networks attached, so each test can follow the waits from a known start.
class FreeModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The networks and the saved values have to be in place before Boot, because the scene reads
    // the vehicle and the volume as it starts.
    networks = std::make_unique<AdNetworks>(*t.host);
    // Vehicles are counted from 0, so 1 picks the school bus, the one Touch drives.
    t.host->progress().SetInt("vehicle", 1);
    t.host->progress().SetFloat("soundvalue", 0.7f);
    ASSERT_TRUE(t.Boot("FreeMode"));
    fm = t.Script<FreeMode>("FreeMode");
    ASSERT_NE(fm, nullptr);
  }
  // The networks were made on the host, so they go before it does.
  void TearDown() override { networks.reset(); }

  std::string Label() { return fm->timer->text; }
  bool Active(const char* path) { return t.host->Find(path)->activeSelf(); }
  int Interstitials() { return networks->OnScreen().interstitialsShown; }
  float Scale() { return t.host->clock().timeScale; }
  // The vehicle driving into the named object.
  void Touch(const char* path) {
    SceneObject* o = t.host->Find(path);
    t.Script<FreeModePlayer>("Vehicles/SchoolBus")->OnTriggerEnter({*o, o->tag()});
  }

  test::TestHost t{test::FixtureAssets("freedrive")};
  std::unique_ptr<AdNetworks> networks;
  FreeMode* fm = nullptr;
};

// Exactly one vehicle may be active, and the saved volume has to reach both the slider and the
// audio.
TEST_F(FreeModeTest, StartActivatesTheChosenVehicleAndAppliesTheVolume) {
  EXPECT_FALSE(Active("Vehicles/CityBus"));
  EXPECT_TRUE(Active("Vehicles/SchoolBus"));
  EXPECT_FALSE(Active("Vehicles/Coach"));
  EXPECT_FLOAT_EQ(fm->soundSlider->value, 0.7f);
  EXPECT_FLOAT_EQ(t.host->audio().volume, 0.7f);
  EXPECT_EQ(Scale(), 1);
  EXPECT_EQ(Label(), "0:5");
}

TEST_F(FreeModeTest, TheFollowCameraTrailsTheChosenVehicle) {
  SceneObject* chosen = t.host->Find("Vehicles/SchoolBus");
  auto* camera = t.Script<FollowCamera>("Camera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->target.object(), chosen);
  t.Seconds(2);
  EXPECT_EQ(camera->target.object(), chosen);
  EXPECT_LT(Distance(t.host->Find("Camera")->position(), chosen->position()), 20.0f);
}

// The extra tenth puts each check safely past a tick. Three seconds pass while frozen without
// changing the label, and the count then goes on from 4 to 3 instead of catching up.
TEST_F(FreeModeTest, CountsDownOncePerSecondOfGameTime) {
  t.Seconds(1.1f);
  EXPECT_EQ(Label(), "0:4");
  EXPECT_EQ(fm->totalSeconds, 4);
  t.host->clock().timeScale = 0;  // frozen: the countdown stands
  t.Seconds(3);
  EXPECT_EQ(Label(), "0:4");
  t.host->clock().timeScale = 1;
  t.Seconds(1);
  EXPECT_EQ(Label(), "0:3");
}

// A pick-up adds ten seconds: 1 left becomes 11, and the next tick takes one off and shows "0:10".
// Without it that tick would have been time up, so the overlay must stay hidden.
TEST_F(FreeModeTest, PickUpDuringTheWaitShowsAtTheNextTick) {
  t.Seconds(4.1f);
  ASSERT_EQ(Label(), "0:1");
  Touch("Pickups/A");
  EXPECT_EQ(Label(), "0:1");  // the shown value stays until the tick
  EXPECT_EQ(fm->totalSeconds, 11);
  t.Seconds(1);
  EXPECT_EQ(Label(), "0:10");
  EXPECT_FALSE(Active("Canvas/AdLoading"));
}

// Each pick-up taken is hidden and brings back the one taken before it, so the same one cannot be
// collected twice running. Two of them raise the time from 5 to 25.
TEST_F(FreeModeTest, APickUpIsNotTakenTwiceInARow) {
  Touch("Pickups/A");
  EXPECT_FALSE(Active("Pickups/A"));
  EXPECT_TRUE(Active("Pickups/Spare"));  // the scene's first "old" comes back
  Touch("Pickups/B");
  EXPECT_TRUE(Active("Pickups/A"));
  EXPECT_FALSE(Active("Pickups/B"));
  EXPECT_EQ(fm->totalSeconds, 25);
}

TEST_F(FreeModeTest, OtherTagsAreNoPickUp) {
  Touch("Pickups/Cone");
  EXPECT_TRUE(Active("Pickups/Cone"));
  EXPECT_EQ(fm->totalSeconds, 5);
}

// Time is up at 5 s, the overlay gives way to the fail panel at 6 s, and the ad and the freeze
// follow at 6.5 s. The checks sit just before and just after each step, so a wait that grows or
// shrinks is caught.
TEST_F(FreeModeTest, TimeUpShowsOverlayThenFailPanelThenTheAdAndFreezes) {
  t.Seconds(4.9f);
  EXPECT_EQ(Label(), "0:1");
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  t.Seconds(0.2f);  // 5.1 s: time up
  EXPECT_EQ(Label(), "0:0");
  EXPECT_TRUE(Active("Canvas/AdLoading"));
  EXPECT_FALSE(Active("Canvas/FailPanel"));
  t.Seconds(0.8f);  // 5.9 s
  EXPECT_FALSE(Active("Canvas/FailPanel"));
  t.Seconds(0.2f);  // 6.1 s: one second after time up
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  EXPECT_TRUE(Active("Canvas/FailPanel"));
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  EXPECT_EQ(Scale(), 1);
  EXPECT_EQ(Interstitials(), 0);
  t.Seconds(0.3f);  // 6.4 s
  EXPECT_EQ(Interstitials(), 0);
  t.Seconds(0.2f);  // 6.6 s: half a second after the panel
  EXPECT_EQ(Interstitials(), 1);
  EXPECT_EQ(Scale(), 0);
  EXPECT_EQ(networks->OnScreen().BannerAt(AdCorner::BottomLeft), BannerState::Visible);
  // The countdown never starts again.
  t.host->clock().timeScale = 1;
  // With the clock running again, three more seconds must bring neither a tick nor a second ad.
  t.Seconds(3);
  EXPECT_EQ(Label(), "0:0");
  EXPECT_EQ(Interstitials(), 1);
}

// The overlay lasts one second and the panel another half before the ad and the freeze, all with
// the game clock running, so the countdown loses a second on the way. Resume hides the banner that
// came with the pause.
TEST_F(FreeModeTest, PauseRunsOnForASecondAndAHalfThenFreezes) {
  fm->Pause();
  EXPECT_TRUE(Active("Canvas/AdLoading"));
  t.Seconds(1.1f);
  EXPECT_FALSE(Active("Canvas/AdLoading"));
  EXPECT_TRUE(Active("Canvas/PausePanel"));
  EXPECT_EQ(Label(), "0:4");  // the game ran meanwhile
  EXPECT_EQ(Scale(), 1);
  t.Seconds(0.5f);
  EXPECT_EQ(Scale(), 0);
  EXPECT_EQ(Interstitials(), 1);
  fm->Resume();
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  EXPECT_EQ(Scale(), 1);
  EXPECT_EQ(networks->OnScreen().BannerAt(AdCorner::BottomLeft), BannerState::Hidden);
}

// Resume comes at 1.2 s, between the panel at 1 s and the freeze at 1.5 s. It has to drop the rest
// of the sequence, the ad included, or the game would stop with no panel to leave it by.
TEST_F(FreeModeTest, ResumeBeforeThePendingFreezeCancelsIt) {
  fm->Pause();
  t.Seconds(1.2f);
  ASSERT_TRUE(Active("Canvas/PausePanel"));
  fm->Resume();
  t.Seconds(1);
  EXPECT_EQ(Scale(), 1);  // not frozen with no panel shown
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  EXPECT_EQ(Interstitials(), 0);
  // A later pause works as usual.
  fm->Pause();
  t.Seconds(1.6f);
  EXPECT_TRUE(Active("Canvas/PausePanel"));
  EXPECT_EQ(Scale(), 0);
}

// The second call falls inside the first one's wait and is ignored: the freeze still comes 1.5 s
// after the first call, and there is one ad in total.
TEST_F(FreeModeTest, ASecondPauseWhilePendingStartsNoSecondPanel) {
  fm->Pause();
  t.Seconds(0.5f);
  fm->Pause();
  t.Seconds(1.1f);  // the first pause has frozen the game
  ASSERT_EQ(Scale(), 0);
  EXPECT_EQ(Interstitials(), 1);
  fm->Resume();
  t.Seconds(2);  // a second sequence would show the panel and freeze again here
  EXPECT_FALSE(Active("Canvas/PausePanel"));
  EXPECT_EQ(Scale(), 1);
  EXPECT_EQ(Interstitials(), 1);
}

// Settings act at once, with no overlay, wait or ad, so the label still shows the full five
// seconds after two seconds in the panel.
TEST_F(FreeModeTest, SettingsFreezeAndUnfreezeTheClock) {
  fm->Setting();
  EXPECT_TRUE(Active("Canvas/SettingsPanel"));
  EXPECT_EQ(Scale(), 0);
  t.Seconds(2);
  EXPECT_EQ(Label(), "0:5");
  fm->BckFromSettings();
  EXPECT_FALSE(Active("Canvas/SettingsPanel"));
  EXPECT_EQ(Scale(), 1);
}

// The slider is read every frame whatever the time scale, so a change made in the frozen settings
// panel is both heard and saved under "soundvalue".
TEST_F(FreeModeTest, TheVolumeSliderActsAtOnceAndIsKept) {
  t.Frames(2);
  EXPECT_FLOAT_EQ(t.host->progress().GetFloat("soundvalue"), 0.7f);
  fm->Setting();
  t.host->SetWidgetValue(fm->soundSlider.handle(), 0.25f);
  t.Frames(2);  // also while the settings hold the game frozen
  EXPECT_FLOAT_EQ(t.host->audio().volume, 0.25f);
  EXPECT_FLOAT_EQ(t.host->progress().GetFloat("soundvalue"), 0.25f);
}

// The two markers exclude each other, and the missing key shows that these buttons save no control
// choice.
TEST_F(FreeModeTest, ControlMarkersOnlySwitchTheMarkers) {
  fm->steering();
  EXPECT_TRUE(Active("Canvas/SettingsPanel/SteeringActive"));
  EXPECT_FALSE(Active("Canvas/SettingsPanel/TouchActive"));
  fm->leftright();
  EXPECT_FALSE(Active("Canvas/SettingsPanel/SteeringActive"));
  EXPECT_TRUE(Active("Canvas/SettingsPanel/TouchActive"));
  EXPECT_FALSE(t.host->progress().HasKey("ControllType"));
}

// The two waits add up to 6.6 s, just past the freeze at 6.5 s, so the reload starts from a
// stopped clock and has to set it running again.
TEST_F(FreeModeTest, ReplyReloadsByBuildPositionAndRunsTheClock) {
  t.Seconds(5.1f);
  t.Seconds(1.5f);
  ASSERT_EQ(Scale(), 0);
  fm->Reply();
  t.Frames(1);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "FreeMode");
  EXPECT_EQ(t.host->scenes().ActiveScenePosition(), 2);
  // The old script went with its scene, so the pointer must be fetched again before the label is
  // read.
  fm = t.Script<FreeMode>("FreeMode");
  EXPECT_EQ(Scale(), 1);
  EXPECT_EQ(Label(), "0:5");
}

// The link is checked before Home is pressed, since that replaces the scene the script lives in;
// the load takes effect in the next frame.
TEST_F(FreeModeTest, HomeLoadsBuildPositionOneAndMoreOpensTheLink) {
  fm->More();
  ASSERT_EQ(t.host->links().opened().size(), 1u);
  EXPECT_EQ(t.host->links().opened()[0], "https://example.com/developer");
  fm->Home();
  t.Frames(1);
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "Home");
}

// Uses a host of its own, because the fixture boots the other scene. With no time left the overlay
// is up right after the start, and the usual waits follow: the panel after 1 s and the freeze
// after 1.5 s, here with no ad networks attached. A saved vehicle outside the scene's list is
// logged and the scene carries on.
TEST(FreeModeZero, NoTimeLeftGoesStraightToTimeUp) {
  test::TestHost t{test::FixtureAssets("freedrive")};
  ASSERT_TRUE(t.Boot("FreeModeZero"));
  auto* fm = t.Script<FreeMode>("FreeMode");
  EXPECT_EQ(fm->timer->text, "0:0");
  EXPECT_TRUE(fm->adLoading->activeSelf());
  EXPECT_TRUE(t.Logged("saved \"vehicle\" 0 is not one of the scene's 0 vehicles"));
  t.Seconds(1.1f);
  EXPECT_TRUE(fm->failPanel->activeSelf());
  t.Seconds(0.5f);
  EXPECT_EQ(t.host->clock().timeScale, 0);
}

}  // namespace
}  // namespace bp
