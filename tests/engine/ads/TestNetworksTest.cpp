// The offline test networks: load time and fill from the seeded random number, what they
// keep on screen, the close control, and the events and results they report.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/ads/TestFirstNetwork.hpp"
#include "engine/ads/TestSecondNetwork.hpp"

namespace bp {
namespace {

// Runs the client in frames of 1/60 s, the way a game loop would. Rounding to whole frames matters
// because seconds * 60 may land just under an integer: 1.9 s gives 114 frames and 0.1 s gives 6. A
// time below half a frame runs no update at all.
void Advance(AdNetworkClient& client, double seconds) {
  for (long frames = std::lround(seconds * 60); frames > 0; --frames) client.Update(1.0 / 60);
}

// The load time adds up over updates: 114 frames are still short of the 2 s, and the 6 that follow
// make 120 and bring the ad.
TEST(TestFirstNetwork, AnAdArrivesAfterTheLoadTime) {
  Random random(1);
  TestFirstNetwork net(random, nullptr, {.loadSeconds = 2});
  InterstitialId id = net.CreateInterstitial("unit");
  net.LoadInterstitial(id, net.BuildRequest());
  net.Update(0);
  EXPECT_FALSE(net.IsInterstitialLoaded(id));  // never inside the load call's frame
  Advance(net, 1.9);
  EXPECT_FALSE(net.IsInterstitialLoaded(id));
  Advance(net, 0.1);
  EXPECT_TRUE(net.IsInterstitialLoaded(id));
}

// Even with no load time the ad comes from Update, not from the load call. Update(0) is enough,
// because the wait is over without any time passing.
TEST(TestFirstNetwork, ZeroLoadTimeArrivesAtTheNextUpdate) {
  Random random(1);
  TestFirstNetwork net(random, nullptr, {.loadSeconds = 0});
  InterstitialId id = net.CreateInterstitial("unit");
  net.LoadInterstitial(id, net.BuildRequest());
  EXPECT_FALSE(net.IsInterstitialLoaded(id));
  net.Update(0);
  EXPECT_TRUE(net.IsInterstitialLoaded(id));
}

// How many of 200 interstitial loads bring an ad, for a seed and a fill rate.
int Filled(uint64_t seed, double fillPercent) {
  // The generator is local, so each call restarts from the seed and makes the same draws in the
  // same order. That is what lets two calls with equal arguments be compared.
  Random random(seed);
  TestFirstNetwork net(random, nullptr, {.loadSeconds = 0, .fillPercent = fillPercent});
  std::vector<InterstitialId> ids;
  for (int i = 0; i < 200; ++i) {
    ids.push_back(net.CreateInterstitial("unit"));
    net.LoadInterstitial(ids.back(), net.BuildRequest());
  }
  // All 200 loads are pending at this point, and with a zero load time this single update settles
  // every one of them.
  net.Update(0);
  int n = 0;
  for (auto id : ids) n += net.IsInterstitialLoaded(id);
  return n;
}

TEST(TestFirstNetwork, FillRateFollowsTheSeed) {
  // The two ends are exact: at 100 percent no load may miss, and at 0 none may fill.
  EXPECT_EQ(Filled(3, 100), 200);
  EXPECT_EQ(Filled(3, 0), 0);
  int half = Filled(3, 50);
  EXPECT_EQ(Filled(3, 50), half);  // the same seed repeats exactly
  // For 200 even draws the mean is 100 and the standard deviation about 7, so these limits lie
  // more than four deviations out. They catch a broken fill rate without tying the test to one
  // exact count.
  EXPECT_GT(half, 70);
  EXPECT_LT(half, 130);
}

TEST(TestFirstNetwork, BannersKeepCornerSizeAndVisibility) {
  Random random(1);
  TestFirstNetwork net(random, nullptr);
  BannerId a = net.CreateBanner("a", AdSize::Banner(), AdCorner::TopLeft);
  BannerId b = net.CreateBanner("b", AdSize::MediumRectangle(), AdCorner::BottomRight);
  net.LoadBanner(a, net.BuildRequest());
  net.LoadBanner(b, net.BuildRequest());
  // A banner that is still loading counts as Hidden, which differs from None, the answer for a
  // corner without a banner.
  EXPECT_EQ(net.OnScreen().BannerAt(AdCorner::TopLeft), BannerState::Hidden);  // still loading
  Advance(net, 1.0);
  AdsOnScreen s = net.OnScreen();
  // Must stop the test on failure, since the next line indexes the second banner. Banners are
  // listed in creation order here, so index 1 is b.
  ASSERT_EQ(s.banners.size(), 2u);
  EXPECT_EQ(s.banners[1].size, AdSize::MediumRectangle());
  EXPECT_EQ(s.BannerAt(AdCorner::TopLeft), BannerState::Visible);
  EXPECT_EQ(s.BannerAt(AdCorner::TopRight), BannerState::None);

  net.HideBanner(a);
  EXPECT_EQ(net.OnScreen().BannerAt(AdCorner::TopLeft), BannerState::Hidden);
  net.ShowBanner(a);  // no reload needed
  EXPECT_EQ(net.OnScreen().BannerAt(AdCorner::TopLeft), BannerState::Visible);
  net.DestroyBanner(a);
  EXPECT_EQ(net.OnScreen().BannerAt(AdCorner::TopLeft), BannerState::None);
  net.ShowBanner(a);  // stale id: nothing
  net.DestroyBanner(a);
  // The calls with the stale id must leave the other banner alone, so b is the one that remains.
  EXPECT_EQ(net.OnScreen().banners.size(), 1u);
}

TEST(TestFirstNetwork, ShowsAndHidesAreLogLines) {
  Log log;
  log.SetEcho(false);
  std::vector<std::string> lines;
  // The view is copied into a string, so the lines stay valid after the callback returns.
  log.AddListener([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  Random random(1);
  TestFirstNetwork net(random, &log);
  BannerId a = net.CreateBanner("a", AdSize::Banner(), AdCorner::BottomLeft);
  // The banner has not been loaded, yet hiding and showing it are both logged. Creating it logs
  // nothing, as the exact comparison below requires.
  net.HideBanner(a);
  net.ShowBanner(a);
  EXPECT_EQ(lines, (std::vector<std::string>{"test ads: banner BottomLeft hidden",
                                             "test ads: banner BottomLeft shown"}));
}

TEST(TestFirstNetwork, InterstitialTakesInputUntilClosedAfterTheDelay) {
  Random random(1);
  TestFirstNetwork net(random, nullptr, {.closeDelaySeconds = 2});
  InterstitialId id = net.CreateInterstitial("unit");
  net.LoadInterstitial(id, net.BuildRequest());
  net.ShowInterstitial(id);  // not loaded: nothing
  EXPECT_FALSE(net.TakesInput());
  Advance(net, 1.0);
  net.ShowInterstitial(id);
  EXPECT_TRUE(net.TakesInput());
  EXPECT_EQ(net.OnScreen().interstitialsShown, 1);
  EXPECT_FALSE(net.IsInterstitialLoaded(id));  // an interstitial is shown once

  // One second into the two-second close delay, so the close control must still refuse. The next
  // full second reaches the delay.
  Advance(net, 1.0);
  EXPECT_FALSE(net.OnScreen().fullScreen->closable);
  EXPECT_FALSE(net.PressClose());
  net.ReleaseInterstitial(id);  // released while on screen: stays until closed
  Advance(net, 1.0);
  EXPECT_TRUE(net.OnScreen().fullScreen->closable);
  EXPECT_TRUE(net.PressClose());
  EXPECT_FALSE(net.TakesInput());
  // The earlier release has taken effect by now; closing the ad completes it without a second
  // call.
  EXPECT_EQ(net.LiveInterstitials(), 0);
}

TEST(TestFirstNetwork, RewardedVideoReportsEveryEventInOrder) {
  Random random(1);
  TestFirstNetwork net(random, nullptr, {.closeDelaySeconds = 1, .videoSeconds = 3});
  std::vector<std::string> events;
  RewardedVideoAd& video = net.RewardedVideo();
  EXPECT_EQ(&video, &net.RewardedVideo());  // the network's single object
  video.SetEvents({
      .loaded = [&] { events.push_back("loaded"); },
      .failedToLoad = [&](std::string_view m) { events.push_back("failed " + std::string(m)); },
      .opening = [&] { events.push_back("opening"); },
      .started = [&] { events.push_back("started"); },
      .rewarded =
          [&](std::string_view t, double a) {
            // The cast to int makes the amount read as 10 rather than 10.000000.
            events.push_back("rewarded " + std::string(t) + " " + std::to_string(int(a)));
          },
      .closed = [&] { events.push_back("closed"); },
      .leftApplication = [&] { events.push_back("left"); },
  });
  video.Load({}, "unit");
  Advance(net, 1.0);
  video.Show();
  video.Load({}, "unit");  // the next one loads behind the one on screen
  // Half a second is less than the 1 s close delay, so the press below must fail. It is also too
  // short for the second load, which is why "left" comes before the second "loaded" in the
  // expected list.
  Advance(net, 0.5);
  EXPECT_FALSE(net.PressClose());
  net.ClickFullScreenAd();
  // With the 0.5 s above this makes 3 s, the full length of the video, so the reward is due.
  Advance(net, 2.5);
  EXPECT_EQ(net.OnScreen().fullScreen->secondsLeft, 0);
  EXPECT_TRUE(net.PressClose());
  Advance(net, 0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opening", "started", "left", "loaded",
                                              "rewarded coins 10", "closed"}));
  // The ad loaded behind the first one outlasts the first one's closing and is ready to show.
  EXPECT_TRUE(video.IsLoaded());
}

TEST(TestFirstNetwork, RewardedVideoClosedEarlyGivesNoReward) {
  Random random(1);
  TestFirstNetwork net(random, nullptr,
                       {.fillPercent = 0, .closeDelaySeconds = 1, .videoSeconds = 5});
  std::vector<std::string> events;
  // Only two callbacks are set, though this run also loads, opens and closes a video. The network
  // has to cope with the ones left unset.
  net.RewardedVideo().SetEvents(
      {.failedToLoad = [&](std::string_view m) { events.emplace_back(m); },
       .rewarded = [&](std::string_view, double) { events.push_back("rewarded"); }});
  net.RewardedVideo().Load({}, "unit");
  Advance(net, 1.0);
  EXPECT_EQ(events, std::vector<std::string>{"No fill"});
  // Settings can be changed on a live network, and the next load uses the new fill rate.
  net.Settings().fillPercent = 100;
  net.RewardedVideo().Load({}, "unit");
  Advance(net, 1.0);
  net.RewardedVideo().Show();
  // Two seconds is past the 1 s close delay but short of the 5 s video, so closing is allowed and
  // earns nothing.
  Advance(net, 2.0);
  EXPECT_TRUE(net.PressClose());
  // Runs beyond the moment the video would have ended, to show that no late reward arrives after
  // an early close.
  Advance(net, 5.0);
  EXPECT_EQ(events, std::vector<std::string>{"No fill"});
}

TEST(TestSecondNetwork, NothingIsReadyUntilStarted) {
  TestSecondNetwork net(nullptr);
  // Before Initialize even a placement the network knows is not ready and has no content, just
  // like an unknown one afterwards.
  EXPECT_FALSE(net.IsReady("video"));
  EXPECT_FALSE(net.Content("video"));
  net.Initialize("game", false);
  EXPECT_TRUE(net.IsInitialized());
  EXPECT_TRUE(net.IsReady("video"));
  EXPECT_EQ(net.Content("video")->kind, PlacementContentKind::ShowAd);
  EXPECT_FALSE(net.IsReady("unknown"));
  EXPECT_FALSE(net.Content("unknown"));
  // Placement gives access to the stored entry, so a change made here shows up in the next Content
  // call.
  net.Placement("video").content = PlacementContentKind::Promo;
  EXPECT_EQ(net.Content("video")->kind, PlacementContentKind::Promo);
}

TEST(TestSecondNetwork, UnsupportedDeviceNeverStarts) {
  TestSecondNetwork net(nullptr, {.supported = false});
  EXPECT_FALSE(net.IsSupported());
  // Initialize on an unsupported device simply has no effect, so a caller has to ask IsInitialized
  // to learn whether it worked.
  net.Initialize("game", false);
  EXPECT_FALSE(net.IsInitialized());
}

struct ResultCase {
  const char* name;
  bool ready;
  PlacementContentKind kind;
  // Time from the show call to the close press. With the 1 s close delay and 4 s video used below,
  // 2 ends in Skipped and 4 in Finished; the cases that show nothing use 0.
  double watchSeconds;
  // Whether the ad takes the screen, which also decides if the placement's show count is 1 or 0.
  bool shown;
  ShowResult result;
};

class SecondNetworkResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(SecondNetworkResult, ReportsOneResultAtAnUpdate) {
  const ResultCase& c = GetParam();
  TestSecondNetwork net(nullptr, {.closeDelaySeconds = 1, .videoSeconds = 4});
  net.Initialize("game", false);
  net.Placement("rewardedVideo").ready = c.ready;
  std::vector<ShowResult> results;
  net.Show({"rewardedVideo", c.kind}, [&](ShowResult r) { results.push_back(r); });
  EXPECT_EQ(net.TakesInput(), c.shown);
  EXPECT_TRUE(results.empty());  // never inside the show call
  Advance(net, c.watchSeconds);
  // The return value is ignored because the failing cases have nothing on screen to close.
  net.PressClose();
  // The failing cases wait 0 s above, so these are their first updates since the show call, and
  // their result must have come by the end of them.
  Advance(net, 0.1);
  EXPECT_EQ(results, std::vector<ShowResult>{c.result});
  EXPECT_FALSE(net.TakesInput());
  EXPECT_EQ(net.ShowsOf("rewardedVideo"), c.shown ? 1 : 0);
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecondNetworkResult,
    ::testing::Values(
        ResultCase{"NotReady", false, PlacementContentKind::ShowAd, 0, false, ShowResult::Failed},
        ResultCase{"NotShowAd", true, PlacementContentKind::Promo, 0, false, ShowResult::Failed},
        ResultCase{"ClosedEarly", true, PlacementContentKind::ShowAd, 2, true, ShowResult::Skipped},
        ResultCase{"WatchedToTheEnd", true, PlacementContentKind::ShowAd, 4, true,
                   ShowResult::Finished}),
    [](const auto& p) { return std::string(p.param.name); });

// The network's frequency cap: an interstitial asked for too soon after the last one stays
// off screen (and stays loaded); the test networks have no cap, the house network a minute.
TEST(TestFirstNetwork, FrequencyCapHoldsBackEarlyInterstitials) {
  struct Case {
    const char* name;
    TestFirstNetworkSettings settings;
    // Seconds between the two show calls. One round of showOne already takes 4 s, so smaller
    // values still give 4 s.
    double secondsBetween;
    int shown;
  } cases[] = {
      {"test ads, back to back", {}, 0, 2},
      {"house, 10 s apart", HouseFirstNetworkSettings(nullptr), 10, 1},
      {"house, 59 s apart", HouseFirstNetworkSettings(nullptr), 59, 1},
      {"house, 60 s apart", HouseFirstNetworkSettings(nullptr), 60, 2},
      {"cap 5 s, 6 s apart", {.interstitialCapSeconds = 5}, 6, 2},
  };
  for (auto& c : cases) {
    // A new network for each case, so neither the cap's clock nor the shown count carries over.
    Random random(1);
    TestFirstNetwork net(random, nullptr, c.settings);
    // Loads for 1 s, tries to show, waits 3 s and closes. The close matters: an ad left open would
    // make TakesInput true in the next round for the wrong ad.
    auto showOne = [&] {
      InterstitialId id = net.CreateInterstitial("unit");
      net.LoadInterstitial(id, net.BuildRequest());
      Advance(net, 1.0);
      net.ShowInterstitial(id);
      bool up = net.TakesInput();
      Advance(net, 3.0);
      net.PressClose();
      return std::pair{id, up};
    };
    showOne();
    // The first show comes at 1 s and the round ends at 4 s. For 60 the wait is 56 s, and after
    // the second load the show comes at 61 s, exactly 60 s after the first. The cap therefore
    // counts from show to show, not from the close, and lets an exact match through.
    Advance(net, std::max(0.0, c.secondsBetween - 4.0));  // showOne ran 4 s
    auto [second, up] = showOne();
    EXPECT_EQ(net.OnScreen().interstitialsShown, c.shown) << c.name;
    // Showing uses up the loaded ad, so loaded and shown must be opposites here.
    EXPECT_EQ(net.IsInterstitialLoaded(second), !up) << c.name;  // held back, still loaded
  }
}

// The house network's ads carry the game's cards: a banner takes a fresh card when a screen
// shows it again, a full-screen ad takes its own, and either can be closed after a second.
TEST(TestFirstNetwork, HouseAdsCarryCardsAndCloseAfterASecond) {
  // Numbers the cards, so a different text proves that a new card was requested.
  int asked = 0;
  std::vector<bool> fullScreens;
  AdCardSource cards = [&](bool fullScreen) {
    fullScreens.push_back(fullScreen);
    return AdCard{AdCard::Kind::Tip, "Tip", "card " + std::to_string(++asked), ""};
  };
  Random random(1);
  TestFirstNetwork net(random, nullptr, HouseFirstNetworkSettings(cards));
  BannerId banner = net.CreateBanner("b", AdSize::Banner(), AdCorner::TopLeft);
  net.LoadBanner(banner, net.BuildRequest());
  Advance(net, 1.0);
  ASSERT_TRUE(net.OnScreen().banners[0].card);
  std::string first = net.OnScreen().banners[0].card->text;
  net.ShowBanner(banner);  // still on screen: the same card
  EXPECT_EQ(net.OnScreen().banners[0].card->text, first);
  net.HideBanner(banner);
  net.ShowBanner(banner);  // back on another screen: a new one
  EXPECT_NE(net.OnScreen().banners[0].card->text, first);

  InterstitialId id = net.CreateInterstitial("i");
  net.LoadInterstitial(id, net.BuildRequest());
  Advance(net, 1.0);
  net.ShowInterstitial(id);
  ASSERT_TRUE(net.OnScreen().fullScreen && net.OnScreen().fullScreen->card);
  // The source is told which kind of ad is asking; the latest request must be the interstitial's.
  EXPECT_EQ(fullScreens.back(), true);
  // 54 frames are short of the one-second delay, and the 6 below complete it.
  Advance(net, 0.9);
  EXPECT_FALSE(net.PressClose());
  Advance(net, 0.1);
  EXPECT_TRUE(net.PressClose());
}

}  // namespace
}  // namespace bp
