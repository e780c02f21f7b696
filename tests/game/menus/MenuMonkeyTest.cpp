#include <gtest/gtest.h>

#include <random>
#include <set>

#include "support/TestHost.hpp"
#include "engine/Input.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::TestHost;

// Random presses on whatever the menus offer, with random pauses: the menus never fail a
// load, never log an error and never leave the game in a scene outside the build list.
TEST(MenuMonkeyTest, RandomPressesThroughTheMenusStayInTheGame) {
  const std::vector<std::string> menus = {"MainMenu", "garage", "Gun Selection", "MainMode",
                                          "ModeScene", "levelselection"};
  std::mt19937 rng(20261223);
  TestHost t(GameAssets());
  t.host->progress().SetInt("Total_Cash", 6000);
  ASSERT_TRUE(t.Boot("MainMenu"));
  std::set<std::string> visited;
  for (int step = 0; step < 600; ++step) {
    std::string scene = t.host->scenes().ActiveSceneName();
    visited.insert(scene);
    bool inMenus = std::find(menus.begin(), menus.end(), scene) != menus.end();
    if (!inMenus || t.host->quitRequested()) {
      ASSERT_EQ(t.host->exitCode(), 0);
      t.host.reset();
      t.host = std::make_unique<Host>(HostSettings{GameAssets()}, t.log);
      t.host->progress().SetInt("Total_Cash", int(rng() % 8000));
      ASSERT_TRUE(t.Boot(menus[rng() % menus.size()]));
      t.Frames(1);
      continue;
    }
    std::vector<ObjectHandle> pressable;
    t.host->objects().ForEach([&](SceneObject& o) {
      auto* b = o.Get<Button>();
      if (b && b->interactable && o.activeInHierarchy() && o.sceneId() == t.host->activeScene()->id)
        pressable.push_back(o.handle());
    });
    if (!pressable.empty()) t.host->ClickButton(pressable[rng() % pressable.size()]);
    t.Frames(int(rng() % 120));
  }
  for (auto& line : t.lines) EXPECT_FALSE(line.starts_with("error")) << line;
  EXPECT_GE(visited.size(), 6u);
}

}  // namespace
}  // namespace bp
