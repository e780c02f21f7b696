// Scenario lines for the ads, on a host running the ad start-up scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/ads/AdNetworks.hpp"
#include "tools/AdScenarioCommands.hpp"
#include "game/ads/AdsManager.hpp"
#include "engine/Host.hpp"
#include "support/AdsTestSupport.hpp"

namespace bp {
namespace {

// Runs one scenario line at a time against the networks of a live host. SetUp makes the host but
// does not boot it, so a test can give settings before the first scene starts.
class AdCommands : public ::testing::Test, protected test::HostWithAds {
 protected:
  void SetUp() override { Make(); }
  AdCommandResult Run(const char* line) { return RunAdCommand(*networks, line); }

  // Another name for the captured texts, which carry no level, so whole lines can be compared as
  // they were logged.
  std::vector<std::string>& lines = capture.texts;
};

// handled tells whether the line belongs to the ads at all, and ok whether it succeeded. A line
// for another command gives handled false with ok true, so it does not count as a failure.
struct LineCase {
  const char* line;
  bool handled;
  bool ok;
  const char* message;  // null: not checked
};

class AdCommandLine : public AdCommands, public ::testing::WithParamInterface<LineCase> {};

TEST_P(AdCommandLine, ChecksAndSettings) {
  const LineCase& c = GetParam();
  ASSERT_TRUE(host->Boot());
  Seconds(1.5);  // banners loaded and visible
  AdCommandResult r = Run(c.line);
  EXPECT_EQ(r.handled, c.handled);
  EXPECT_EQ(r.ok, c.ok) << r.message;
  // Null skips the text, while "" demands an empty message, as a successful line gives.
  if (c.message) {
    EXPECT_EQ(r.message, c.message);
  }
}

// Each setting is paired with a value it must refuse: a fill of 150 beside 50, load-seconds of -1
// beside 0.5. A refused ad line is still handled, so it is reported as an error here and not
// passed on as unknown.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdCommandLine,
    ::testing::Values(
        LineCase{"expect banner TopLeft visible", true, true, ""},
        LineCase{"expect banner BottomRight hidden", true, false,
                 "banner BottomRight is visible, expected hidden"},
        LineCase{"expect banner Middle visible", true, false,
                 "expect banner: no corner \"Middle\""},
        LineCase{"expect banner TopLeft shown", true, false, nullptr},
        LineCase{"expect interstitials 0", true, true, ""},
        LineCase{"expect interstitials 2", true, false, "0 interstitials shown, expected 2"},
        LineCase{"expect interstitials x", true, false, "usage: expect interstitials N"},
        LineCase{"close-ad", true, false, "close-ad: no full-screen ad on screen"},
        LineCase{"ads fill 50", true, true, ""}, LineCase{"ads fill 150", true, false, nullptr},
        LineCase{"ads load-seconds 0.5", true, true, ""},
        LineCase{"ads load-seconds -1", true, false, nullptr},
        LineCase{"ads second-network unsupported", true, true, ""},
        LineCase{"ads second-network maybe", true, false, nullptr},
        LineCase{"ads colour red", true, false, "ads: unknown setting \"colour\""},
        LineCase{"expect scene Splash", false, true, ""}, LineCase{"wait 3", false, true, ""}));

// Both settings come before Boot because the start-up scene initialises the networks and requests
// its banners. The message must be logged exactly once.
TEST_F(AdCommands, SettingsBeforeTheFirstSceneShapeTheStart) {
  ASSERT_TRUE(Run("ads second-network unsupported").ok);
  ASSERT_TRUE(Run("ads fill 0").ok);
  ASSERT_TRUE(host->Boot());
  Seconds(1.5);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Unable to initialize Orvia Ads. Platform not supported."),
            1);
  EXPECT_TRUE(Run("expect banner TopLeft hidden").ok);  // no ad arrived for it
}

TEST_F(AdCommands, CloseAdAfterTheCloseControlAppears) {
  ASSERT_TRUE(host->Boot());
  Seconds(1.5);
  AdsManager::Instance().ShowAdmobInterstitial();
  // The ad is on screen at once but cannot be closed yet, which is a different error from having
  // no ad. Three seconds later the same line succeeds.
  EXPECT_EQ(Run("close-ad").message, "close-ad: the close control has not appeared yet");
  Seconds(3);
  EXPECT_TRUE(Run("close-ad").ok);
  // The interstitial still counts as shown after it has been closed.
  EXPECT_TRUE(Run("expect interstitials 1").ok);
}

TEST_F(AdCommands, WithAdsOffSettingsAreAcceptedAndNoBannerExists) {
  // Replaces the host from SetUp with one that has ads off; Make drops the old networks before
  // their host.
  Make(false);
  EXPECT_TRUE(Run("ads fill 0").ok);
  ASSERT_TRUE(host->Boot());
  // "none" means that no banner exists, unlike "hidden", which is expected above when ads are on
  // but no ad arrived.
  EXPECT_TRUE(Run("expect banner TopLeft none").ok);
  EXPECT_TRUE(Run("expect interstitials 0").ok);
}

}  // namespace
}  // namespace bp
