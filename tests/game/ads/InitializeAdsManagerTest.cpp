// The ad start-up object on a real host: the "RemoveAds" rules, the ids copied from the
// scene, start-up once per run, banners on screen, and ads switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdNetworks.hpp"
#include "game/ads/AdsManager.hpp"
#include "engine/Host.hpp"
#include "engine/store/SavedProgress.hpp"
#include "support/AdsTestSupport.hpp"

namespace bp {
namespace {

const AdCorner kCorners[] = {AdCorner::TopLeft, AdCorner::TopRight, AdCorner::BottomLeft,
                             AdCorner::BottomRight};

class AdsStartUp : public ::testing::Test, protected test::HostWithAds {
 protected:
  int Count(const std::string& line) const { return capture.Count(line); }
  BannerState Banner(AdCorner c) const { return networks->OnScreen().BannerAt(c); }

  std::vector<std::string>& lines = capture.texts;
};

struct SwitchCase {
  const char* name;
  std::optional<int> stored;  // "RemoveAds" before the start, or no key
  int after;                  // "RemoveAds" after the start
  bool started;
  BannerState banners;  // each corner, once the banners have had time to load
};

class RemoveAdsAtStart : public AdsStartUp, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(RemoveAdsAtStart, DecidesWhetherTheNetworksStart) {
  const SwitchCase& c = GetParam();
  Make();
  if (c.stored) host->progress().SetInt("RemoveAds", *c.stored);
  ASSERT_TRUE(host->Boot());
  Seconds(1.5);

  EXPECT_TRUE(host->progress().HasKey("RemoveAds"));
  EXPECT_EQ(host->progress().GetInt("RemoveAds"), c.after);
  EXPECT_EQ(AdsManager::Instance().IsStarted(), c.started);
  EXPECT_EQ(networks->first()->IsInitialized(), c.started);
  EXPECT_EQ(Count("Initializing ads"), c.started ? 1 : 0);
  for (AdCorner corner : kCorners) EXPECT_EQ(Banner(corner), c.banners) << AdCornerName(corner);
}

INSTANTIATE_TEST_SUITE_P(
    Ads, RemoveAdsAtStart,
    ::testing::Values(SwitchCase{"NoKey", std::nullopt, 0, true, BannerState::Visible},
                      SwitchCase{"Zero", 0, 0, true, BannerState::Visible},
                      SwitchCase{"One", 1, 1, false, BannerState::None},
                      // Started, but every banner show is gated: the start-up's hides win.
                      SwitchCase{"OtherNonZero", 7, 7, true, BannerState::Hidden}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsStartUp, GameSplashSceneStartsTheAds) {
  Make(true, BUSPARKING_BUILD_ASSETS);
  ASSERT_TRUE(host->Boot()) << (lines.empty() ? "" : lines.back());
  EXPECT_TRUE(AdsManager::Instance().IsStarted());
  EXPECT_EQ(networks->first()->AppId(), "test-app-not-a-real-id");
  EXPECT_EQ(networks->OnScreen().banners.size(), 4u);
}

TEST_F(AdsStartUp, CopiesTheScenesIdsIntoTheService) {
  Make();
  ASSERT_TRUE(host->Boot());
  AdsManager& ads = AdsManager::Instance();
  EXPECT_EQ(ads.AdmobAppID, "test-app");
  EXPECT_EQ(ads.AdmobBannerID1, "test-banner-tl");
  EXPECT_EQ(ads.AdmobBannerID2, "test-banner-tr");
  EXPECT_EQ(ads.AdmobBannerID3, "test-banner-bl");
  EXPECT_EQ(ads.AdmobBannerID4, "test-banner-br");
  EXPECT_EQ(ads.AdmobIntersID, "test-inters");
  EXPECT_EQ(ads.myAdmobRewardedID, "test-rewarded");
  EXPECT_EQ(ads.OrviaID, "test-game");
  EXPECT_EQ(networks->first()->AppId(), "test-app");
  EXPECT_EQ(networks->second()->GameId(), "test-game");
  AdsOnScreen screen = networks->OnScreen();
  ASSERT_EQ(screen.banners.size(), 4u);
  EXPECT_EQ(screen.banners[0].unitId, "test-banner-tl");
  EXPECT_EQ(screen.banners[3].size, AdSize::MediumRectangle());
}

TEST_F(AdsStartUp, SecondStartOnlyCopiesIdsAndShowsBanners) {
  Make();
  ASSERT_TRUE(host->Boot());
  Seconds(1.5);
  AdsManager& ads = AdsManager::Instance();
  ads.HideAdmobBanner_BottomLeft();
  ads.HideAdmobBanner_BottomRight();
  ads.AdmobIntersID = "changed";
  host->scenes().LoadScene("Menu");
  host->scenes().LoadScene("Splash");
  Seconds(0.1);

  EXPECT_EQ(Count("Initializing ads"), 1);
  EXPECT_EQ(ads.AdmobIntersID, "test-inters");
  EXPECT_EQ(networks->OnScreen().banners.size(), 4u);  // not created again
  for (AdCorner corner : kCorners) EXPECT_EQ(Banner(corner), BannerState::Visible);
}

TEST_F(AdsStartUp, AdsLoadWhileTheGameClockIsFrozen) {
  Make();
  ASSERT_TRUE(host->Boot());
  host->clock().timeScale = 0;
  Seconds(1.5);
  EXPECT_EQ(Banner(AdCorner::TopLeft), BannerState::Visible);
  AdsManager::Instance().ShowAdmobInterstitial();
  EXPECT_TRUE(networks->TakesInput());
  EXPECT_EQ(networks->OnScreen().interstitialsShown, 1);
}

TEST_F(AdsStartUp, NoAdsMeansNoClientAndNothingHappens) {
  Make(false);
  ASSERT_TRUE(host->Boot());
  Seconds(1.5);
  AdsManager::Instance().ShowAdmobInterstitial();
  EXPECT_EQ(networks->first(), nullptr);
  EXPECT_FALSE(AdsManager::Instance().IsStarted());
  EXPECT_EQ(Count("Initializing ads"), 0);
  EXPECT_TRUE(networks->OnScreen().banners.empty());
  EXPECT_EQ(host->progress().GetInt("RemoveAds"), 0);  // the switch is still written
}

}  // namespace
}  // namespace bp

namespace bp {
namespace {

// Two games in one process (the monkey restarting, a tool beside a test): each host has its
// own ad service, so one's start-up, shows and unbinding never reach the other.
TEST(AdsPerHost, TwoHostsNeverShareAdState) {
  Log log;
  log.SetEcho(false);
  HostSettings s;
  s.assetsDir = std::string(BUSPARKING_TEST_DIR) + "/fixtures/ads";
  auto a = std::make_unique<Host>(s, log);
  auto b = std::make_unique<Host>(s, log);
  auto aNets = std::make_unique<AdNetworks>(*a);
  auto bNets = std::make_unique<AdNetworks>(*b);
  b->progress().SetInt("RemoveAds", 1);  // b's start-up leaves its networks alone
  ASSERT_TRUE(a->Boot());
  ASSERT_TRUE(b->Boot());
  EXPECT_EQ(&AdsManager::Instance(), &AdsManager::Of(*b));  // b ran last
  for (int i = 0; i < 90; ++i) {
    a->Frame(1.0f / 60);
    b->Frame(1.0f / 60);
  }
  EXPECT_NE(&AdsManager::Of(*a), &AdsManager::Of(*b));
  EXPECT_TRUE(AdsManager::Of(*a).IsStarted());
  EXPECT_FALSE(AdsManager::Of(*b).IsStarted());
  EXPECT_EQ(AdsManager::Of(*a).AdmobIntersID, "test-inters");
  EXPECT_EQ(AdsManager::Of(*b).AdmobIntersID, "");
  EXPECT_EQ(aNets->OnScreen().banners.size(), 4u);
  EXPECT_TRUE(bNets->OnScreen().banners.empty());

  AdsManager::Of(*a).ShowAdmobInterstitial();
  EXPECT_TRUE(aNets->TakesInput());
  EXPECT_FALSE(bNets->TakesInput());

  // a's game ends: b's service stays bound to b's networks and keeps working.
  b->progress().SetInt("RemoveAds", 0);
  aNets.reset();
  a.reset();
  EXPECT_EQ(AdNetworks::On(*b), bNets.get());
  b->scenes().LoadScene("Splash");
  for (int i = 0; i < 90; ++i) b->Frame(1.0f / 60);
  EXPECT_TRUE(AdsManager::Of(*b).IsStarted());
  EXPECT_EQ(bNets->OnScreen().banners.size(), 4u);
  bNets.reset();
}

}  // namespace
}  // namespace bp
