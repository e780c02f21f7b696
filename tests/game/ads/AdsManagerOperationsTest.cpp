// The ad service's operations: the "RemoveAds" gate, the interstitial and rewarded-video
// cycles, the combined operations with their fallbacks, and banner release.
#include <gtest/gtest.h>

#include "AdsFixture.hpp"

namespace bp::testing {
namespace {

// Checks what the ad service's show, hide and destroy calls put on screen and what they ask of the
// networks. A typical test starts the networks, runs one second so that the first network's ads
// finish loading, sets "RemoveAds", clears the journal and makes a single call. Leaving out that
// second keeps those ads loading, which is how the fallbacks are provoked. The screen counters
// then tell what was shown, and the journal tells what was requested, even where a network refused
// it.
const AdCorner kCorners[] = {AdCorner::TopLeft, AdCorner::TopRight, AdCorner::BottomLeft,
                             AdCorner::BottomRight};

// Full-screen ads can be closed at once, so one test can show several in a row.
class AdsOps : public AdsFixture {
 protected:
  // The base SetUp() binds the service without starting it, so a test can still change delays,
  // placements and fill before the first request.
  void SetUp() override {
    AdsFixture::SetUp();
    firstNet.Settings().closeDelaySeconds = 0;
    secondNet.Settings().closeDelaySeconds = 0;
  }
  // Either network may have nothing open, so the results of PressClose() are ignored. The extra
  // frame lets the events of the close arrive before the next step.
  void CloseAll() {
    firstNet.PressClose();
    secondNet.PressClose();
    Run(1.0 / 60);
  }
  // The count runs over the whole test and does not drop when an ad closes: two shows in a row
  // give 2.
  int FirstInterstitialsShown() const { return FirstScreen().interstitialsShown; }
  int FirstVideosShown() const { return FirstScreen().videosShown; }
  void ShowAllBanners() {
    ads.ShowBanner_TopLeft();
    ads.ShowBanner_TopRight();
    ads.ShowBanner_BottomLeft();
    ads.ShowBanner_BottomRight();
  }
  void HideAllBanners() {
    ads.HideAdmobBanner_TopLeft();
    ads.HideAdmobBanner_TopRight();
    ads.HideAdmobBanner_BottomLeft();
    ads.HideAdmobBanner_BottomRight();
  }
};

// ---- the gate: 0 lets ads through; 1, and any other non-zero value, blocks the gated ones

class Gate : public AdsOps, public ::testing::WithParamInterface<int> {};

TEST_P(Gate, BannerShowsObeyTheSwitchAndHidesAlwaysWork) {
  const int removeAds = GetParam();
  StartNetworks();
  Run(1.0);
  // Hiding first gives a known starting point: a blocked show leaves Hidden, and Visible can only
  // come from the show below.
  HideAllBanners();
  RemoveAds(removeAds);
  ShowAllBanners();
  for (AdCorner c : kCorners)
    EXPECT_EQ(FirstScreen().BannerAt(c),
              removeAds == 0 ? BannerState::Visible : BannerState::Hidden)
        << AdCornerName(c);

  // The switch is opened to bring the banners back, then set to the tested value, so the hides run
  // against visible banners even for 1 and 7.
  RemoveAds(0);
  ShowAllBanners();
  RemoveAds(removeAds);
  HideAllBanners();
  for (AdCorner c : kCorners)
    EXPECT_EQ(FirstScreen().BannerAt(c), BannerState::Hidden) << AdCornerName(c);
}

TEST_P(Gate, InterstitialsObeyTheSwitchAndRewardedVideosDoNot) {
  const int removeAds = GetParam();
  // Expected number of shows for a gated call: 1 when the switch is 0, and 0 for both 1 and 7.
  const int passes = removeAds == 0 ? 1 : 0;
  StartNetworks();
  Run(1.0);
  RemoveAds(removeAds);

  ads.ShowAdmobInterstitial();
  EXPECT_EQ(FirstInterstitialsShown(), passes);
  // An interstitial that passes is followed by one request for its replacement, so the same number
  // fits both counts.
  EXPECT_EQ(JournalCount("first.CreateInterstitial"), passes);  // blocked: nothing requested
  CloseAll();

  ads.ShowOrviaIntertital();
  EXPECT_EQ(secondNet.ShowsOf("video"), passes);
  CloseAll();

  ads.ShowAdmobRewardVideo();
  // One show whatever the switch holds: the player asks for rewarded videos, and the gate does not
  // cover them.
  EXPECT_EQ(FirstVideosShown(), 1);
  CloseAll();

  ads.ShowOrviaRewardedVideo();
  EXPECT_EQ(secondNet.ShowsOf("rewardedVideo"), 1);
}

INSTANTIATE_TEST_SUITE_P(RemoveAds, Gate, ::testing::Values(0, 1, 7));

TEST_F(AdsOps, GateIsReadAtEveryCall) {
  StartNetworks();
  Run(1.0);
  // The blocked call neither shows nor replaces the loaded interstitial, so it is still there for
  // the second call. A value remembered from the first call would keep the second one blocked.
  RemoveAds(1);
  ads.ShowAdmobInterstitial();
  EXPECT_EQ(FirstInterstitialsShown(), 0);
  RemoveAds(0);
  ads.ShowAdmobInterstitial();
  EXPECT_EQ(FirstInterstitialsShown(), 1);
}

// ---- interstitial cycle

TEST_F(AdsOps, InterstitialNotYetLoadedIsSkippedAndReplaced) {
  StartNetworks();  // interstitial #5 still loading
  ads.ShowAdmobInterstitial();
  EXPECT_EQ(FirstInterstitialsShown(), 0);
  // Numbers run on from the start, where the banners took #1 to #4 and the interstitial #5. The
  // replacement is created before the old one is released, and it is loaded last.
  EXPECT_EQ(journal,
            (Journal{"first.CreateInterstitial test-inters #6", "first.ReleaseInterstitial #5",
                     "first.BuildRequest", "first.LoadInterstitial #6"}));
  // Just #6 is left; a skipped interstitial that was not released would make this 2.
  EXPECT_EQ(firstNet.LiveInterstitials(), 1);

  Run(1.0);  // the replacement arrives
  ads.ShowAdmobInterstitial();
  EXPECT_EQ(FirstInterstitialsShown(), 1);
}

TEST_F(AdsOps, NextInterstitialLoadsWhileOneIsOnScreen) {
  // Overrides the zero delay of SetUp(), so that the first ad stays up long enough for its
  // replacement to load behind it.
  firstNet.Settings().closeDelaySeconds = 3;
  StartNetworks();
  Run(1.0);
  ads.ShowAdmobInterstitial();
  ASSERT_TRUE(firstNet.TakesInput());
  Run(1.0);
  EXPECT_FALSE(firstNet.PressClose());  // no close control yet
  // One second plus these two reaches the 3-second delay, so the same press now succeeds.
  Run(2.0);
  EXPECT_TRUE(firstNet.PressClose());
  ads.ShowAdmobInterstitial();  // loaded behind the first one
  EXPECT_EQ(FirstInterstitialsShown(), 2);
  // Two have been shown, yet the one live object is the replacement requested by the second show.
  EXPECT_EQ(firstNet.LiveInterstitials(), 1);
}

// ---- rewarded video of the first network

TEST_F(AdsOps, RewardVideoShownWhenLoadedAndRequestedAfterEveryAttempt) {
  StartNetworks();
  ads.ShowAdmobRewardVideo();  // still loading: nothing shown
  EXPECT_EQ(FirstVideosShown(), 0);
  // No "video.Show" entry, but a new request all the same: an attempt made too early still asks
  // for a video.
  EXPECT_EQ(journal, (Journal{"first.BuildRequest", "video.Load test-rewarded"}));
  Run(1.0);
  journal.clear();
  ads.ShowAdmobRewardVideo();
  EXPECT_EQ(FirstVideosShown(), 1);
  // The show comes before the request for the next video.
  EXPECT_EQ(journal, (Journal{"video.Show", "first.BuildRequest", "video.Load test-rewarded"}));
}

// ---- second network on its own

TEST_F(AdsOps, OrviaInterstitialMakesNoReadinessTest) {
  ads.placementId = "video";
  secondNet.Placement("video").ready = false;
  StartNetworks();
  ads.ShowOrviaIntertital();
  // The content is looked up and the show follows directly, although the placement is not ready.
  EXPECT_EQ(journal, (Journal{"second.Content video", "second.Show video"}));
  EXPECT_EQ(secondNet.ShowsOf("video"), 0);  // the network refuses it
  // Kept short, because the first network's video logs a line of its own once it loads, within the
  // first second.
  Run(0.1);
  EXPECT_TRUE(lines.empty());  // no finish handler, so nothing reported
}

TEST_F(AdsOps, OrviaPlacementWithoutShowAdContentShowsNothing) {
  // The last value is an empty optional, which stands for a placement with no content at all.
  for (std::optional<PlacementContentKind> kind :
       {std::optional(PlacementContentKind::Promo), std::optional(PlacementContentKind::Other),
        std::optional<PlacementContentKind>()}) {
    secondNet.Placement("video").content = kind;
    secondNet.Placement("rewardedVideo").content = kind;
    // Started on the first pass only. StartNetworks() also clears the journal and the lines, so
    // later passes would wipe the evidence of earlier ones.
    if (!ads.IsStarted()) StartNetworks();
    ads.ShowOrviaIntertital();
    ads.ShowOrviaRewardedVideo();
    Run(0.1);
    EXPECT_EQ(JournalCount("second.Show"), 0);
    EXPECT_TRUE(lines.empty());  // no result either
  }
}

// ---- Show_Admob_Orvia: first network's interstitial, else the second network's placement

struct AdmobOrviaCase {
  const char* name;
  bool interstitialLoaded;
  int removeAds;
  // An empty optional means the placement has no content.
  std::optional<PlacementContentKind> videoContent;
  bool videoReady;
  int firstShown;
  // Calls that reached the network, as opposed to ads it put on screen: an unready placement gives
  // 1 call and 0 shown.
  int secondShowCalls;
  int secondShown;
};

class AdmobOrvia : public AdsOps, public ::testing::WithParamInterface<AdmobOrviaCase> {};

TEST_P(AdmobOrvia, TriesFirstThenFallsBack) {
  const AdmobOrviaCase& c = GetParam();
  secondNet.Placement("video").content = c.videoContent;
  secondNet.Placement("video").ready = c.videoReady;
  StartNetworks();
  // Without this second the interstitial is still loading, and the operation has to fall back.
  if (c.interstitialLoaded) Run(1.0);
  RemoveAds(c.removeAds);
  // Cleared after the start and the loading, so the counts below belong to the one call under
  // test.
  journal.clear();

  ads.Show_Admob_Orvia();
  EXPECT_EQ(FirstInterstitialsShown(), c.firstShown);
  EXPECT_EQ(JournalCount("second.Show"), c.secondShowCalls);
  EXPECT_EQ(secondNet.ShowsOf("video"), c.secondShown);
  // Whatever happened, the next interstitial is requested, once.
  EXPECT_EQ(JournalCount("first.CreateInterstitial"), 1);
  EXPECT_EQ(JournalCount("first.LoadInterstitial"), 1);
}

// The switch guards only the fallback. With "RemoveAds" at 1, a loaded interstitial is still shown
// (1, 0, 0), but with none loaded the second network is not even called (0, 0, 0).
INSTANTIATE_TEST_SUITE_P(
    Ads, AdmobOrvia,
    ::testing::Values(
        AdmobOrviaCase{"FirstLoaded", true, 0, PlacementContentKind::ShowAd, true, 1, 0, 0},
        AdmobOrviaCase{"FirstIgnoresSwitch", true, 1, PlacementContentKind::ShowAd, true, 1, 0, 0},
        AdmobOrviaCase{"FallsBackToSecond", false, 0, PlacementContentKind::ShowAd, true, 0, 1, 1},
        AdmobOrviaCase{"FallbackObeysSwitch", false, 1, PlacementContentKind::ShowAd, true, 0, 0,
                       0},
        AdmobOrviaCase{"FallbackSeesPromo", false, 0, PlacementContentKind::Promo, true, 0, 0, 0},
        AdmobOrviaCase{"FallbackSeesNoContent", false, 0, std::nullopt, true, 0, 0, 0},
        AdmobOrviaCase{"FallbackTriesUnready", false, 0, PlacementContentKind::ShowAd, false, 0, 1,
                       0}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Show_Orvia_Admob: the second network's placement if "video" is ready, else the first

struct OrviaAdmobCase {
  const char* name;
  const char* placementId;
  std::optional<PlacementContentKind> content;  // of placementId
  // Readiness of "video", even when placementId names another placement.
  bool videoReady;
  int removeAds;
  const char* secondShown;  // placement put on screen, or null
  int firstShown;
  // Zero when the second network shows its ad and when the switch blocks the fallback; a fallback
  // that goes through requests one replacement.
  int interstitialsRequested;
};

class OrviaAdmob : public AdsOps, public ::testing::WithParamInterface<OrviaAdmobCase> {};

TEST_P(OrviaAdmob, TriesSecondThenFallsBack) {
  const OrviaAdmobCase& c = GetParam();
  ads.placementId = c.placementId;
  // The content belongs to the placement that would be shown, while the readiness on the next line
  // belongs to "video".
  secondNet.Placement(c.placementId).content = c.content;
  secondNet.Placement("video").ready = c.videoReady;
  StartNetworks();
  Run(1.0);  // first network's interstitial is ready for the fallback
  RemoveAds(c.removeAds);
  journal.clear();

  ads.Show_Orvia_Admob();
  if (c.secondShown) {
    EXPECT_EQ(secondNet.ShowsOf(c.secondShown), 1);
    // The prefix ends in " with", so it matches a show journalled as "with handler" but not a
    // plain one.
    EXPECT_EQ(JournalCount("second.Show " + std::string(c.secondShown) + " with"), 0)
        << "shown without a finish handler";
  } else {
    EXPECT_EQ(secondNet.OnScreen().videosShown, 0);
  }
  EXPECT_EQ(FirstInterstitialsShown(), c.firstShown);
  EXPECT_EQ(JournalCount("first.CreateInterstitial"), c.interstitialsRequested);
}

// A placement that is ready but has promo content or none still falls back, giving 1 shown and 1
// requested. With the switch at 1, the second network's ad passes, but the fallback shows and
// requests nothing.
INSTANTIATE_TEST_SUITE_P(
    Ads, OrviaAdmob,
    ::testing::Values(
        OrviaAdmobCase{"SecondReady", "video", PlacementContentKind::ShowAd, true, 0, "video", 0,
                       0},
        OrviaAdmobCase{"SecondIgnoresSwitch", "video", PlacementContentKind::ShowAd, true, 1,
                       "video", 0, 0},
        OrviaAdmobCase{"SecondNotReady", "video", PlacementContentKind::ShowAd, false, 0, nullptr,
                       1, 1},
        OrviaAdmobCase{"SecondPromo", "video", PlacementContentKind::Promo, true, 0, nullptr, 1, 1},
        OrviaAdmobCase{"SecondNoContent", "video", std::nullopt, true, 0, nullptr, 1, 1},
        OrviaAdmobCase{"FallbackObeysSwitch", "video", PlacementContentKind::ShowAd, false, 1,
                       nullptr, 0, 0},
        // Readiness is asked of "video" whatever placementId names.
        OrviaAdmobCase{"OtherPlacementVideoReady", "special", PlacementContentKind::ShowAd, true, 0,
                       "special", 0, 0},
        OrviaAdmobCase{"OtherPlacementVideoNotReady", "special", PlacementContentKind::ShowAd,
                       false, 0, nullptr, 1, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- ShowRewarVideo_Orvia_Admob: second network's rewarded video if ready, else the first's

struct RewardedCase {
  const char* name;
  bool secondReady;
  bool firstLoaded;
  int secondShown;
  int firstShown;
  // Requests to the first network for its next video; one is made whenever the operation turns to
  // that network, loaded or not.
  int firstRequests;
};

class RewardedOrviaAdmob : public AdsOps, public ::testing::WithParamInterface<RewardedCase> {};

TEST_P(RewardedOrviaAdmob, TriesSecondThenFirst) {
  const RewardedCase& c = GetParam();
  secondNet.Placement("rewardedVideo").ready = c.secondReady;
  StartNetworks();
  if (c.firstLoaded) Run(1.0);
  RemoveAds(1);  // rewarded videos are never gated
  journal.clear();

  ads.ShowRewarVideo_Orvia_Admob();
  EXPECT_EQ(secondNet.ShowsOf("rewardedVideo"), c.secondShown);
  // Equal to the count above, so a rewarded show always carries the handler that reports its
  // result.
  EXPECT_EQ(JournalCount("second.Show rewardedVideo with handler"), c.secondShown);
  EXPECT_EQ(FirstVideosShown(), c.firstShown);
  EXPECT_EQ(JournalCount("video.Load"), c.firstRequests);
}

// In "NeitherReady" nothing appears, yet one video is requested, so a later attempt can succeed.
INSTANTIATE_TEST_SUITE_P(Ads, RewardedOrviaAdmob,
                         ::testing::Values(RewardedCase{"SecondReady", true, true, 1, 0, 0},
                                           RewardedCase{"FirstLoaded", false, true, 0, 1, 1},
                                           RewardedCase{"NeitherReady", false, false, 0, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- banners released for good

TEST_F(AdsOps, DestroyedBannersAreNeverRecreated) {
  StartNetworks();
  Run(1.0);
  ads.DestroydmobBanner_TopLeft();
  ads.DestroyAdmobBanner_TopRight();
  ads.DestroyAdmobBanner_BottomLeft();
  ads.DestroyAdmobBanner_BottomRight();
  EXPECT_EQ(JournalCount("first.DestroyBanner"), 4);
  // "RemoveAds" is not set in this test and an absent key does not gate, so it is the release that
  // keeps the banners away.
  ShowAllBanners();
  // The service has already started, so this call must not build the banners again.
  ads.InitializeAds();
  ads.DestroydmobBanner_TopLeft();  // twice: nothing more to release
  EXPECT_EQ(JournalCount("first.DestroyBanner"), 4);
  EXPECT_EQ(JournalCount("first.CreateBanner"), 0);
  // None differs from Hidden: a hidden banner still exists and can be shown again, a released one
  // cannot.
  for (AdCorner c : kCorners) EXPECT_EQ(FirstScreen().BannerAt(c), BannerState::None);
}

}  // namespace
}  // namespace bp::testing
