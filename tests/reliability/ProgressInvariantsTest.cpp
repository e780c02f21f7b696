/*
 * Writes chosen values into an empty in-memory store, runs CheckProgressRanges over it and
 * compares the first message with the one the case expects. Each case is a name, a function that
 * fills the store and the full message text, so a change of wording or of rule order shows up
 * here. A separate test reads the vehicle count from the game's own assets, since the range of
 * "vehicle" depends on it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressInvariants.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

struct Case {
  const char* name;
  std::function<void(SavedProgress&)> write;
  const char* broken;  // "" when every rule holds
};

class ProgressInvariantsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ProgressInvariantsTest, NamesTheFirstBrokenRule) {
  Log log;
  log.SetEcho(false);
  auto store = SavedProgress::Open(":memory:", log);
  GetParam().write(*store);
  ProgressLimits limits;
  // Six vehicles make 0..5 the valid indexes, which is why the case that stores 6 is the first one
  // past the list.
  limits.vehicleCount = 6;
  auto broken = CheckProgressRanges(*store, limits);
  if (std::string(GetParam().broken).empty()) {
    EXPECT_TRUE(broken.empty()) << broken.front();
  } else {
    ASSERT_FALSE(broken.empty());
    // Only the first message is compared. A store may break several rules, so the order in which
    // they are checked matters to these cases.
    EXPECT_EQ(broken.front(), GetParam().broken);
  }
}

// SetInt and SetFloat take a plain key name and accept either type for it, which lets the cases
// store values that the typed keys would refuse. The case names become test names, so they must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgressInvariantsTest,
    ::testing::Values(
        Case{"FreshStore", [](SavedProgress&) {}, ""},
        Case{"PlayedStore",
             [](SavedProgress& p) {
               // These values sit on the edges that are still allowed: cash of 0, level 9 of 0..9,
               // mode 4, volume 1, and a current level of 3 with 2 unlocked, which is exactly the
               // unlocked level plus one.
               p.SetInt("Total_Cash", 0);
               p.SetInt("gun3", 1);
               p.SetInt("vehicle", 3);
               p.SetInt("ModeTwolevelOpen", 9);
               p.SetInt("CurrentLevel2", 9);
               p.SetInt("ModeOnelevelOpen", 2);
               p.SetInt("CurrentLevel", 3);
               p.SetInt("mode", 4);
               p.SetFloat("soundvalue", 1.0f);
             },
             ""},
        Case{"NegativeCash", [](SavedProgress& p) { p.SetInt("Total_Cash", -500); },
             "\"Total_Cash\" is negative: -500"},
        Case{"VehicleNotOwned", [](SavedProgress& p) { p.SetInt("vehicle", 2); },
             "\"vehicle\" is 2, which is not owned (\"gun2\" reads 0)"},
        Case{"VehicleOwnedByAnotherValue",
             [](SavedProgress& p) {
               // Ownership needs the value 1 exactly; a 2 is not read as true.
               p.SetInt("gun2", 2);
               p.SetInt("vehicle", 2);
             },
             "\"vehicle\" is 2, which is not owned (\"gun2\" reads 2)"},
        Case{"VehiclePastTheList", [](SavedProgress& p) { p.SetInt("vehicle", 6); },
             "\"vehicle\" is 6, outside 0..5"},
        Case{"UnlockedPastTheLastLevel", [](SavedProgress& p) { p.SetInt("ModeThreelevelOpen", 10); },
             "\"ModeThreelevelOpen\" is 10, outside 0..9"},
        Case{"CurrentTwoAboveUnlocked", [](SavedProgress& p) { p.SetInt("CurrentLevel4", 2); },
             "\"CurrentLevel4\" is 2, above the unlocked level 0 plus one"},
        Case{"CurrentPastTheLastLevel",
             [](SavedProgress& p) {
               // With 9 unlocked, the plus-one rule alone would allow 10, so this case reaches the
               // limit of the last level.
               p.SetInt("ModeOnelevelOpen", 9);
               p.SetInt("CurrentLevel", 10);
             },
             "\"CurrentLevel\" is 10, outside 0..9"},
        Case{"CashOfTheWrongType", [](SavedProgress& p) { p.SetFloat("Total_Cash", 3.5f); },
             "\"Total_Cash\" holds a float (3.500000), not an int"},
        Case{"SwitchPastOne", [](SavedProgress& p) { p.SetInt("music", 2); },
             "\"music\" is 2, outside 0..1"},
        Case{"BoughtFlagOfTheWrongType", [](SavedProgress& p) { p.SetFloat("gun5", 1.0f); },
             "\"gun5\" holds a float (1.000000), not an int"},
        Case{"VolumeAboveOne", [](SavedProgress& p) { p.SetFloat("soundvalue", 1.5f); },
             "\"soundvalue\" is 1.500000, outside 0..1"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

TEST(ProgressLimitsTest, VehicleCountComesFromTheVehicleList) {
  ProgressLimits limits;
  std::string error;
  ASSERT_TRUE(ReadProgressLimits(test::GameAssets(), limits, error)) << error;
  EXPECT_EQ(limits.vehicleCount, 6);
  // A folder without the list must give false and an error naming the file, not a default count.
  EXPECT_FALSE(ReadProgressLimits("/nonexistent", limits, error));
  EXPECT_NE(error.find("vehicles.json"), std::string::npos);
}

}  // namespace
}  // namespace bp
