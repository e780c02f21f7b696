// The banners the parking controllers ask for, and when (game seconds).
#include <gtest/gtest.h>

#include "LevelFixture.hpp"
#include "game/menus/MenuTestSupport.hpp"

namespace bp::test {
namespace {

using Calls = std::vector<std::string>;

// Only the banner calls, in order.
Calls Banners(MenuAdsSpy& ads) {
  // Take hands over the calls recorded since the last Take, so each use of Banners sees only what
  // happened after the previous one.
  Calls out;
  for (auto& c : ads.Take())
    if (c.starts_with("show ") || c.starts_with("hide ")) out.push_back(c);
  return out;
}

class ParkingAdsTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    // The spy has to exist before Play boots the scene, or the hide calls made during the start
    // would go unrecorded.
    ads = std::make_unique<MenuAdsSpy>(t);
  }
  void TearDown() override {
    ads.reset();
    LevelTest::TearDown();
  }
  std::unique_ptr<MenuAdsSpy> ads;
};

TEST_P(ParkingAdsTest, StartHidesThreeBannersAndLeavesTheTopLeftOne) {
  Play(4);
  EXPECT_EQ(Banners(*ads), (Calls{"hide BottomLeft", "hide BottomRight", "hide TopRight"}));
}

TEST_P(ParkingAdsTest,
       FailureShowsTheBottomLeftBannerWithTheInterstitialInModeOneElseWithThePanel) {
  Play(4);
  ads->Take();
  Raise(failfalg());
  // 1.02 s is still short of the panel at 1.5 s, and the next 0.5 s reaches 1.52 s. The banner
  // must therefore fall in exactly one of the two windows, chosen by the mode's
  // failBannerWithPanel.
  t.Seconds(1.02f);
  const bool early = !M().mode->failBannerWithPanel;
  EXPECT_EQ(Banners(*ads), early ? Calls{"show BottomLeft"} : Calls{});
  t.Seconds(0.5f);
  EXPECT_EQ(Banners(*ads), early ? Calls{} : Calls{"show BottomLeft"});
  EXPECT_EQ(M().scene == "junglemode", early);
}

TEST_P(ParkingAdsTest, NextLevelShowsAllFourBannersBeforeTheReload) {
  Play(4);
  ads->Take();
  Raise(comflag());
  t.Seconds(5);
  Press("Canvas/CompletePanel/Next");
  EXPECT_EQ(Banners(*ads), (Calls{"show BottomLeft", "hide BottomLeft"}));  // DelayC, then nextbtn
  // The reload comes 3.5 s after the press: 1.55 s is well before it, and the further 2 s, 3.55 s
  // in all, is just past it.
  t.Seconds(1.55f);
  EXPECT_EQ(Banners(*ads),
            (Calls{"show BottomLeft", "show BottomRight", "show TopLeft", "show TopRight"}));
  t.Seconds(2);
  // The reloaded scene hides three of them again.
  EXPECT_EQ(Banners(*ads), (Calls{"hide BottomLeft", "hide BottomRight", "hide TopRight"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ParkingAdsTest, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
}  // namespace bp::test
