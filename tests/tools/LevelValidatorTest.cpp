#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tools/LevelValidator.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

// A copy of the game's assets whose mode-one level 0 has a wall across the way to its bay.
std::string AssetsWithWalledBay(const std::string& wallTag) {
  fs::path dir = fs::temp_directory_path() / ("bp-walled-" + wallTag);
  fs::remove_all(dir);
  fs::copy(test::GameAssets(), dir, fs::copy_options::recursive);
  fs::path scene = dir / "scenes/junglemode.json";
  nlohmann::json doc = nlohmann::json::parse(std::ifstream(scene));
  for (auto& root : doc["objects"]) {
    if (root["name"] != "Levels") continue;
    nlohmann::json wall = {{"name", "Wall"}, {"position", {0, 2, -2}}, {"scale", {30, 4, 1}},
                           {"components", {{{"type", "Collider"}}}}};
    if (!wallTag.empty()) wall["tag"] = wallTag;
    root["children"][0]["children"].push_back(wall);
  }
  std::ofstream(scene) << doc.dump();
  return dir.string();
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
    LevelValidator v(AssetsWithWalledBay(c.tag));
    LevelReport r = v.Run(1, 0);
    EXPECT_EQ(r.result, c.result) << LevelValidator::Row(r);
    EXPECT_FALSE(r.passed);
  }
}

}  // namespace
}  // namespace bp
