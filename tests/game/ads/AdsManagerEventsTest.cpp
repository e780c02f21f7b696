// Rewarded-video events and second-network show results: one log line each, and nothing
// else changes: no saved key, no new request, nothing on screen.
#include <gtest/gtest.h>

#include "AdsFixture.hpp"

namespace bp::testing {
namespace {

// Drives the test networks frame by frame and compares the captured log with the lines expected.
// Take() empties the capture as it returns it, so a comparison covers just the time since the
// previous one. The networks report their events from Update(), so a test acts, calls Run() and
// then reads the lines. ExpectStoreUntouched() ends several tests by checking the saved keys that
// SetUp() wrote.
class AdsEvents : public AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    progress->SetInt("cash", 500);
    progress->SetInt("RemoveAds", 0);
    // Committed so that HasDirty() starts out false and a later uncommitted write shows up.
    progress->Commit();
  }
  // Lines written since the last call.
  std::vector<LogLine> Take() { return std::exchange(lines, {}); }
  void ExpectStoreUntouched() {
    EXPECT_FALSE(progress->HasDirty());
    EXPECT_EQ(progress->GetInt("cash"), 500);
    // The two keys are "cash" and "RemoveAds" from SetUp(); a third would mean a handler saved
    // something.
    EXPECT_EQ(progress->All().size(), 2u);
  }
};

LogLine I(std::string text) {
  return {LogLevel::Info, std::move(text)};
}

TEST_F(AdsEvents, RewardedVideoEventsOfTheFirstNetwork) {
  StartNetworks();
  Run(1.0);
  EXPECT_EQ(Take(), std::vector<LogLine>{I("HandleRewardBasedVideoLoaded event received")});

  // Showing a video also requests the next one, whose Loaded line would otherwise land among the
  // lines compared below.
  firstNet.Settings().loadSeconds = 60;  // the next video stays on its way
  ads.ShowAdmobRewardVideo();
  // Drops the show and the request that follows it, so that whatever is journalled from here on
  // came from an event handler.
  journal.clear();
  Run(1.0 / 60);
  EXPECT_EQ(Take(), (std::vector<LogLine>{I("HandleRewardBasedVideoOpened event received"),
                                          I("HandleRewardBasedVideoStarted event received")}));
  firstNet.ClickFullScreenAd();
  Run(1.0 / 60);
  EXPECT_EQ(Take(),
            std::vector<LogLine>{I("HandleRewardBasedVideoLeftApplication event received")});
  Run(5.0);
  EXPECT_EQ(Take(),
            std::vector<LogLine>{I("HandleRewardBasedVideoRewarded event received for 10 coins")});
  ASSERT_TRUE(firstNet.PressClose());
  Run(1.0 / 60);
  EXPECT_EQ(Take(), std::vector<LogLine>{I("HandleRewardBasedVideoClosed event received")});

  // The message is built only on failure, so front() is not called on an empty journal.
  EXPECT_TRUE(journal.empty()) << "a handler called the network: " << journal.front();
  EXPECT_FALSE(firstNet.TakesInput());
  ExpectStoreUntouched();
}

TEST_F(AdsEvents, FailedLoadIsLoggedAndNotRetried) {
  // Set before the start, because InitializeAds() already sends the first video request.
  firstNet.Settings().fillPercent = 0;
  StartNetworks();
  Run(1.0);
  EXPECT_EQ(Take(),
            std::vector<LogLine>{
                I("HandleRewardBasedVideoFailedToLoad event received with message: No fill")});
  // Three more seconds give a retry time to appear, either as a journal entry or as another log
  // line.
  Run(3.0);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(journal.empty());
  ExpectStoreUntouched();
}

struct AmountCase {
  double amount;
  const char* text;
  friend std::ostream& operator<<(std::ostream& os, const AmountCase& c) { return os << c.text; }
};

class RewardAmount : public AdsEvents, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(RewardAmount, WrittenInPlainDecimalForm) {
  firstNet.Settings().rewardType = "gems";
  firstNet.Settings().rewardAmount = GetParam().amount;
  firstNet.Settings().closeDelaySeconds = 0;
  StartNetworks();
  Run(1.0);
  ads.ShowAdmobRewardVideo();
  Run(5.0);
  std::vector<LogLine> rewarded;
  // The loaded, opened and started lines are captured too; only the reward line carries the
  // amount.
  for (auto& l : Take())
    if (l.text.starts_with("HandleRewardBasedVideoRewarded")) rewarded.push_back(l);
  EXPECT_EQ(rewarded, std::vector<LogLine>{
                          I(std::string("HandleRewardBasedVideoRewarded event received for ") +
                            GetParam().text + " gems")});
}

// Default stream formatting would write 1e20 as "1e+20", and std::to_string would write 2.5 as
// "2.500000"; both would fail here.
INSTANTIATE_TEST_SUITE_P(Ads, RewardAmount,
                         ::testing::Values(AmountCase{10, "10"}, AmountCase{2.5, "2.5"},
                                           AmountCase{0.1, "0.1"}, AmountCase{0, "0"},
                                           AmountCase{1e20, "100000000000000000000"}));

struct ResultCase {
  const char* name;
  bool ready;
  double watchSeconds;  // before the player closes it
  LogLine line;
};

class ShowResultLine : public AdsEvents, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ShowResultLine, SecondNetworkResultWritesOneLine) {
  const ResultCase& c = GetParam();
  // With the close control out after 1 second, closing at 2 seconds counts as a skip, while 5
  // seconds is long enough to finish.
  secondNet.Settings().closeDelaySeconds = 1;
  secondNet.Placement("rewardedVideo").ready = c.ready;
  StartNetworks();
  ads.ShowOrviaRewardedVideo();
  Run(c.watchSeconds);
  // The result is ignored because in the "Failed" case no video has opened.
  secondNet.PressClose();
  Run(1.0 / 60);
  // The first network's own video finishes loading during the longer watches and logs its line
  // here as well.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const LogLine& l) { return l.text.starts_with("HandleReward"); }),
              lines.end());
  EXPECT_EQ(Take(), std::vector<LogLine>{c.line});
  EXPECT_FALSE(secondNet.TakesInput());
  EXPECT_EQ(JournalCount("video.Load"), 0);
  ExpectStoreUntouched();
}

INSTANTIATE_TEST_SUITE_P(
    Ads, ShowResultLine,
    ::testing::Values(
        ResultCase{"Failed", false, 0, {LogLevel::Error, "Video failed to show"}},
        ResultCase{"Skipped",
                   true,
                   2,
                   {LogLevel::Warning, "Video was skipped - Do NOT reward the player"}},
        ResultCase{"Finished",
                   true,
                   5,
                   {LogLevel::Info, "Video completed - Offer a reward to the player"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsEvents, EventsAfterUnbindAreDropped) {
  StartNetworks();
  // TearDown() unbinds once more, so a second Unbind() in a row has to be harmless.
  ads.Unbind();
  Run(1.0);  // the video arrives with no service listening
  EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace bp::testing
