// The ad service's instance, its wiring to the host and the start of both networks.
#include <gtest/gtest.h>

#include <functional>

#include "AdsFixture.hpp"

namespace bp::testing {
namespace {

using AdsStart = AdsFixture;

// Every operation a screen or a wired button can call, by name.
// Lambdas rather than member-function pointers: with the sanitizers on, g++ 12 built a loop
// over member-function pointers here that read a garbage loop index.
const std::vector<std::pair<const char*, std::function<void(AdsManager&)>>> kOperations = {
    {"ShowBanner_TopLeft", [](AdsManager& a) { a.ShowBanner_TopLeft(); }},
    {"ShowBanner_TopRight", [](AdsManager& a) { a.ShowBanner_TopRight(); }},
    {"ShowBanner_BottomLeft", [](AdsManager& a) { a.ShowBanner_BottomLeft(); }},
    {"ShowBanner_BottomRight", [](AdsManager& a) { a.ShowBanner_BottomRight(); }},
    {"HideAdmobBanner_TopLeft", [](AdsManager& a) { a.HideAdmobBanner_TopLeft(); }},
    {"HideAdmobBanner_TopRight", [](AdsManager& a) { a.HideAdmobBanner_TopRight(); }},
    {"HideAdmobBanner_BottomLeft", [](AdsManager& a) { a.HideAdmobBanner_BottomLeft(); }},
    {"HideAdmobBanner_BottomRight", [](AdsManager& a) { a.HideAdmobBanner_BottomRight(); }},
    {"DestroydmobBanner_TopLeft", [](AdsManager& a) { a.DestroydmobBanner_TopLeft(); }},
    {"DestroyAdmobBanner_TopRight", [](AdsManager& a) { a.DestroyAdmobBanner_TopRight(); }},
    {"DestroyAdmobBanner_BottomLeft", [](AdsManager& a) { a.DestroyAdmobBanner_BottomLeft(); }},
    {"DestroyAdmobBanner_BottomRight", [](AdsManager& a) { a.DestroyAdmobBanner_BottomRight(); }},
    {"ShowAdmobInterstitial", [](AdsManager& a) { a.ShowAdmobInterstitial(); }},
    {"ShowAdmobRewardVideo", [](AdsManager& a) { a.ShowAdmobRewardVideo(); }},
    {"ShowOrviaIntertital", [](AdsManager& a) { a.ShowOrviaIntertital(); }},
    {"ShowOrviaRewardedVideo", [](AdsManager& a) { a.ShowOrviaRewardedVideo(); }},
    {"Show_Admob_Orvia", [](AdsManager& a) { a.Show_Admob_Orvia(); }},
    {"Show_Orvia_Admob", [](AdsManager& a) { a.Show_Orvia_Admob(); }},
    {"ShowRewarVideo_Orvia_Admob", [](AdsManager& a) { a.ShowRewarVideo_Orvia_Admob(); }},
};

TEST_F(AdsStart, InstanceIsOneServiceForTheRun) {
  // Both calls must return the same object. The fixture's own service is a separate one, so the
  // tests leave the shared instance unbound.
  EXPECT_EQ(&AdsManager::Instance(), &AdsManager::Instance());
  EXPECT_EQ(ads.placementId, "video");
  EXPECT_FLOAT_EQ(ads.updateFrequency, 1.0f);
}

// SetUp() binds the service but does not start it, which is the state under test. Nothing is
// cleared between operations, so after a failure the first name reported is the one to look at.
TEST_F(AdsStart, BeforeStartEveryOperationDoesNothing) {
  // Second network ready and a key that would not gate: still nothing may happen.
  for (const auto& operation : kOperations) {
    operation.second(ads);
    // A few frames let a delayed event or result arrive before the checks.
    Run(0.1);
    EXPECT_TRUE(journal.empty()) << operation.first;
    EXPECT_TRUE(lines.empty()) << operation.first;
  }
  EXPECT_FALSE(ads.IsStarted());
  // Asking for the switch must not create its key.
  EXPECT_FALSE(progress->HasKey("RemoveAds"));
}

TEST_F(AdsStart, WithoutClientsStartAndEveryOperationDoNothing) {
  // --no-ads: the host binds no client.
  ads.Bind(log, *progress, nullptr, nullptr);
  // Without clients not even the "Initializing ads" line is written. The recording clients bound
  // by SetUp() have been replaced, so the journal stays empty too.
  ads.InitializeAds();
  for (auto& [name, op] : kOperations) op(ads);
  EXPECT_FALSE(ads.IsStarted());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(lines.empty());
}

// Unlike the case above, the log and the saved progress are gone as well, so a call has to stop
// before it uses either of them.
TEST_F(AdsStart, UnboundServiceIgnoresEveryCall) {
  ads.Unbind();
  ads.InitializeAds();
  for (auto& [name, op] : kOperations) op(ads);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(lines.empty());
}

TEST_F(AdsStart, StartsBothNetworksInOrder) {
  // Called directly, because StartNetworks() would clear the journal and the lines that this test
  // compares.
  ads.InitializeAds();
  // The second network is started first. Banners and interstitials share one run of numbers in
  // order of creation, so the interstitial after four banners is #5; a new object in between
  // shifts the numbers here and in the interstitial tests.
  const Journal expected = {
      "second.IsSupported",
      "second.IsInitialized",
      "second.Initialize test-game live",
      "first.Initialize test-app",
      "first.CreateBanner test-banner-tl 320x50 TopLeft #1",
      "first.CreateBanner test-banner-tr 320x50 TopRight #2",
      "first.CreateBanner test-banner-bl 300x250 BottomLeft #3",
      "first.CreateBanner test-banner-br 300x250 BottomRight #4",
      "first.BuildRequest",  // one request for the four banners
      "first.LoadBanner #1",
      "first.LoadBanner #2",
      "first.LoadBanner #3",
      "first.LoadBanner #4",
      "first.CreateInterstitial test-inters #5",
      "first.BuildRequest",
      "first.LoadInterstitial #5",
      "first.RewardedVideo",
      "first.BuildRequest",
      "video.Load test-rewarded",
      "video.SetEvents",  // after the first request
  };
  // Whole journals are compared, so an extra, missing or reordered call fails.
  EXPECT_EQ(journal, expected);
  EXPECT_EQ(
      lines,
      (std::vector<LogLine>{
          {LogLevel::Info, "Initializing ads"},
          {LogLevel::Info, "Initialize Orvia Ads using Game ID test-game with Test Mode disabled."},
      }));
  EXPECT_TRUE(ads.IsStarted());
  EXPECT_EQ(secondNet.GameId(), "test-game");
  // Matches "live" in the journal and "disabled" in the log line.
  EXPECT_FALSE(secondNet.TestMode());
}

TEST_F(AdsStart, SecondStartInTheSameRunDoesNothing) {
  StartNetworks();
  // A changed id makes a repeated start visible: the network would then report "other-app" below.
  ads.AdmobAppID = "other-app";
  ads.InitializeAds();
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(firstNet.AppId(), "test-app");
}

TEST_F(AdsStart, NewRunAfterUnbindStartsAgain) {
  StartNetworks();
  ads.Unbind();
  // These are bound without recorders, so the checks ask the networks themselves instead of the
  // journal.
  TestFirstNetwork freshFirst{random, &log};
  TestSecondNetwork freshSecond{&log};
  ads.Bind(log, *progress, &freshFirst, &freshSecond);
  EXPECT_TRUE(ads.AdmobAppID.empty());  // ids belong to the run
  // Ids are set between Bind() and InitializeAds(): they are empty after binding, and the start
  // hands them to the networks.
  ads.AdmobAppID = "app-2";
  ads.OrviaID = "game-2";
  ads.InitializeAds();
  EXPECT_TRUE(ads.IsStarted());
  EXPECT_EQ(freshFirst.AppId(), "app-2");
  EXPECT_EQ(freshSecond.GameId(), "game-2");
  ads.Unbind();  // before the fresh clients go
}

struct SecondNetworkCase {
  const char* name;
  std::string gameId;
  bool supported;
  bool alreadyStarted;
  // The second of the two lines written by the start; the first is the same in each case.
  LogLine line;
  bool initializeCalled;
};

class SecondNetworkStart : public AdsFixture,
                           public ::testing::WithParamInterface<SecondNetworkCase> {};

TEST_P(SecondNetworkStart, LogsOneLineAndLeavesTheFirstNetworkAlone) {
  const SecondNetworkCase& c = GetParam();
  // Replaces the test id given by SetUp(), which is possible because nothing has started yet.
  ads.OrviaID = c.gameId;
  secondNet.Settings().supported = c.supported;
  // Goes straight to the network and past the recorder, so it does not count as an initialize call
  // by the service.
  if (c.alreadyStarted) secondNet.Initialize("started-elsewhere", false);
  ads.InitializeAds();

  // Must hold before lines[1] is read.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (LogLine{LogLevel::Info, "Initializing ads"}));
  EXPECT_EQ(lines[1], c.line);
  // The prefix does not match "second.IsInitialized", so the query made before the start is not
  // counted.
  EXPECT_EQ(JournalCount("second.Initialize"), c.initializeCalled ? 1 : 0);
  // An earlier start keeps its own id even though the service holds "g1", a start by the service
  // gives "g1", and a refused start leaves the id empty.
  EXPECT_EQ(secondNet.GameId(), c.alreadyStarted     ? "started-elsewhere"
                                : c.initializeCalled ? c.gameId
                                                     : "");

  // The first network starts regardless: banners, interstitial and video all arrive.
  Run(1.0);
  AdsOnScreen screen = FirstScreen();
  EXPECT_TRUE(firstNet.IsInitialized());
  ASSERT_EQ(screen.banners.size(), 4u);
  for (auto& b : screen.banners) EXPECT_TRUE(b.loaded);
  // The journal has not been cleared, so this is the one load made by the start.
  EXPECT_EQ(JournalCount("first.LoadInterstitial"), 1);
  EXPECT_TRUE(firstNet.RewardedVideo().IsLoaded());
}

// An empty id is logged as an error, an unsupported platform as a warning, and an earlier start
// just as information. Of the four cases, "Starts" alone reaches Initialize.
INSTANTIATE_TEST_SUITE_P(
    Ads, SecondNetworkStart,
    ::testing::Values(
        SecondNetworkCase{
            "EmptyGameId",
            "",
            true,
            false,
            {LogLevel::Error, "Failed to initialize Orvia AdsYas. Game ID is null or empty."},
            false},
        SecondNetworkCase{
            "Unsupported",
            "g1",
            false,
            false,
            {LogLevel::Warning, "Unable to initialize Orvia Ads. Platform not supported."},
            false},
        SecondNetworkCase{"AlreadyStarted",
                          "g1",
                          true,
                          true,
                          {LogLevel::Info, "Orvia Ads is already initialized."},
                          false},
        SecondNetworkCase{
            "Starts",
            "g1",
            true,
            false,
            {LogLevel::Info, "Initialize Orvia Ads using Game ID g1 with Test Mode disabled."},
            true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bp::testing
