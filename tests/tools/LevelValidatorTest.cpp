#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/LevelValidator.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

// A copy of the game's assets, gone with the test; one per process, since other checkouts may
// run the same test at the same time.
struct ScratchAssets {
  std::string dir;
  ~ScratchAssets() { fs::remove_all(dir); }
};

// ... with a wall added to mode one's level 0.
ScratchAssets AssetsWithWall(const std::string& name, nlohmann::json wall) {
  fs::path dir = fs::temp_directory_path() / ("bp-walled-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(test::GameAssets(), dir, fs::copy_options::recursive);
  fs::path scene = dir / "scenes/junglemode.json";
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(scene));
  for (auto& root : doc["objects"]) {
    if (root["name"] != "Levels") continue;
    root["children"][0]["children"].push_back(wall);
  }
  std::ofstream(scene) << doc.dump();
  return {dir.string()};
}

// ... across the way to its bay.
ScratchAssets AssetsWithWalledBay(const std::string& wallTag) {
  nlohmann::json wall = {{"name", "Wall"}, {"position", {0, 2, -2}}, {"scale", {30, 4, 1}},
                         {"components", {{{"type", "Collider"}}}}};
  if (!wallTag.empty()) wall["tag"] = wallTag;
  return AssetsWithWall("bay" + wallTag, wall);
}

TEST(LevelValidatorTest, FirstLevelOfEachModeCompletesWithItsMargin) {
  LevelValidator v(test::GameAssets());
  for (int mode = 1; mode <= 4; ++mode) {
    LevelReport r = v.Run(mode, 0);
    EXPECT_TRUE(r.passed) << LevelValidator::Row(r);
  }
}

TEST(LevelValidatorTest, WalledOffFinishZoneIsNeverReportedComplete) {
  struct Case {
    std::string tag;
    std::string result;
  };
  for (const Case& c : {Case{"", "timeout"}, Case{"Water", "fail"}}) {
    ScratchAssets assets = AssetsWithWalledBay(c.tag);
    LevelValidator v(assets.dir);
    LevelReport r = v.Run(1, 0);
    EXPECT_EQ(r.result, c.result) << LevelValidator::Row(r);
    EXPECT_FALSE(r.passed);
  }
}

// Water 9 m behind the start, where only the 18 m articulated bus reaches: that one pair fails,
// the others pass, and the run as a whole fails.
TEST(LevelValidatorTest, LevelALongVehicleCannotDoFailsTheRun) {
  nlohmann::json wall = {{"name", "Wall"}, {"tag", "Water"}, {"position", {0, 2, -54}},
                         {"scale", {8, 4, 1}}, {"components", {{{"type", "Collider"}}}}};
  ScratchAssets assets = AssetsWithWall("long", wall);
  LevelValidator v(assets.dir);
  ValidatorFilter only{.mode = 1, .level = 0};
  std::vector<LevelReport> rows = v.RunAll(only, 2);
  ASSERT_EQ(rows.size(), v.vehicles().size());
  ASSERT_GE(rows.size(), 6u);
  for (const LevelReport& r : rows) {
    bool longest = r.vehicleName == "ArticulatedBus";
    EXPECT_EQ(r.passed, !longest) << LevelValidator::Row(r);
    if (longest) {
      EXPECT_EQ(r.result, "fail") << LevelValidator::Row(r);
    }
  }
}

}  // namespace
}  // namespace bp
