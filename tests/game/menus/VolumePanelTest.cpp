#include "game/menus/VolumePanel.hpp"

#include <gtest/gtest.h>

#include "engine/Host.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::TestHost;

// Every settings panel of the game carries the five mix sliders: they show the mix the run
// started with, and moving one sets its own volume only, never the game's global volume.
TEST(VolumePanelTest, EverySettingsPanelShowsAndSetsTheMix) {
  struct Case {
    const char* scene;
    const char* panel;
    const char* sliders;  // the folder holding Master, Engine, Effects, Ambience, Ui
  } cases[] = {
      {"MainMenu", "Canvas/SettingPanel", "Canvas/SettingPanel/Card"},
      {"FreeMode", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
      {"junglemode", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
      {"SnowMode", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
      {"DesertScene", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
      {"MountainScene", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    TestHost t{GameAssets()};
    t.host->audio().levels = {0.9f, 0.3f, 0.5f, 0.7f, 0.2f};
    ASSERT_TRUE(t.Boot(c.scene));
    t.Frames(1);
    float volume = t.host->audio().volume;
    SceneObject* panel = t.host->Find(c.panel);
    ASSERT_TRUE(panel);
    panel->SetActive(true);
    t.Frames(1);
    auto slider = [&](const char* name) {
      SceneObject* o = t.host->Find(std::string(c.sliders) + "/" + name);
      return o ? o->Get<Slider>() : nullptr;
    };
    ASSERT_TRUE(slider("Master") && slider("Engine") && slider("Effects") && slider("Ambience") &&
                slider("Ui"));
    EXPECT_EQ(slider("Engine")->value, 0.3f);
    EXPECT_EQ(slider("Ui")->value, 0.2f);
    slider("Ambience")->SetValue(0.1f);
    t.Frames(1);
    SoundLevels want{0.9f, 0.3f, 0.5f, 0.1f, 0.2f};
    EXPECT_EQ(t.host->audio().levels, want);
    EXPECT_EQ(t.host->audio().volume, volume);
  }
}

}  // namespace
}  // namespace bp
