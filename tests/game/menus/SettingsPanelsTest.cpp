// The settings panels of the main menu, free drive and the four parking modes: the player's mix
// and the steering sensitivity, shown, set and kept.
#include "game/menus/SteeringSensitivity.hpp"
#include "game/menus/VolumePanel.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Host.hpp"
#include "engine/RenderViewBuilder.hpp"
#include "engine/SettingsKeeper.hpp"
#include "support/TestFiles.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::TestHost;

struct Panel {
  const char* scene;
  const char* panel;
  const char* widgets;  // the folder holding the sliders and the sensitivity's value label
};
const Panel kPanels[] = {
    {"MainMenu", "Canvas/SettingPanel", "Canvas/SettingPanel/Card"},
    {"FreeMode", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
    {"junglemode", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
    {"SnowMode", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
    {"DesertScene", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
    {"MountainScene", "Canvas/SettingsPanel", "Canvas/SettingsPanel"},
};

Slider* SliderOf(TestHost& t, const Panel& p) {
  SceneObject* o = t.host->Find(std::string(p.widgets) + "/Sensitivity");
  return o ? o->Get<Slider>() : nullptr;
}
std::string LabelOf(TestHost& t, const Panel& p) {
  SceneObject* o = t.host->Find(std::string(p.widgets) + "/SensitivityValue");
  return o && o->Get<TextLabel>() ? o->Get<TextLabel>()->text : "(no label)";
}
void OpenPanel(TestHost& t, const Panel& p) {
  SceneObject* panel = t.host->Find(p.panel);
  ASSERT_TRUE(panel);
  panel->SetActive(true);
  t.Frames(1);
}

// Every settings panel carries the five mix sliders: they show the mix the run started with,
// and moving one sets its own volume only, never the game's global volume.
TEST(SettingsPanelsTest, EveryPanelShowsAndSetsTheMix) {
  for (const Panel& p : kPanels) {
    SCOPED_TRACE(p.scene);
    TestHost t{GameAssets()};
    t.host->audio().levels = {0.9f, 0.3f, 0.5f, 0.7f, 0.2f};
    ASSERT_TRUE(t.Boot(p.scene));
    t.Frames(1);
    float volume = t.host->audio().volume;
    OpenPanel(t, p);
    auto slider = [&](const char* name) {
      SceneObject* o = t.host->Find(std::string(p.widgets) + "/" + name);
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

// Every settings panel shows the sensitivity the run has, and a drag sets it in tenths, for the
// window's controls from the next frame's view on; nothing else moves with it.
TEST(SettingsPanelsTest, EveryPanelShowsAndSetsTheSteeringSensitivity) {
  for (const Panel& p : kPanels) {
    SCOPED_TRACE(p.scene);
    TestHost t{GameAssets()};
    t.host->input().steeringSensitivity = 0.6f;
    ASSERT_TRUE(t.Boot(p.scene));
    t.Frames(1);
    OpenPanel(t, p);
    Slider* slider = SliderOf(t, p);
    ASSERT_TRUE(slider);
    EXPECT_FLOAT_EQ(slider->value, 0.6f);
    EXPECT_EQ(LabelOf(t, p), "0.6\u00d7");
    SoundLevels mix = t.host->audio().levels;

    t.host->SetWidgetValue(slider->object().handle(), 2.34f);  // as a drag sets it
    t.Frames(1);
    EXPECT_FLOAT_EQ(t.host->input().steeringSensitivity, 2.3f);
    EXPECT_FLOAT_EQ(slider->value, 2.3f);
    EXPECT_EQ(LabelOf(t, p), "2.3\u00d7");
    RenderViewBuilder builder;
    RenderView view;
    builder.Build(*t.host, view);
    EXPECT_FLOAT_EQ(view.steeringSensitivity, 2.3f) << "what the window's controls are given";
    EXPECT_EQ(t.host->audio().levels, mix);

    t.host->SetWidgetValue(slider->object().handle(), 0);  // the slider's own end
    t.Frames(1);
    EXPECT_FLOAT_EQ(t.host->input().steeringSensitivity, 0.2f);

    // The keys step a focused slider to the next tenth of its track: each step must change
    // what is used (on a track whose tenths are no round values, rounding undid every step).
    float step = (slider->maxValue - slider->minValue) / 10;
    for (int k = 0; k < 10; ++k) {
      float before = t.host->input().steeringSensitivity;
      float x = (slider->value - slider->minValue) / step;
      t.host->SetWidgetValue(slider->object().handle(),
                             slider->minValue + (std::floor(x + 1e-3f) + 1) * step);
      t.Frames(1);
      if (before < SteeringSensitivity::kMost) {
        EXPECT_GT(t.host->input().steeringSensitivity, before) << "step " << k;
      }
    }
    EXPECT_FLOAT_EQ(t.host->input().steeringSensitivity, 3);
  }
}

// Set on a panel, kept in the player's file with everything else in it, and shown again by the
// next run; opening the panel alone writes nothing.
TEST(SettingsPanelsTest, ASetSensitivitySurvivesARestart) {
  test::TempDir dir{"bp-steering"};
  std::string path = (dir / "settings.json").string();
  test::WriteFile(path, R"({"width": 1600, "keys": {"brake": "B"}, "steeringSensitivity": 1.4,
                            "sound": {"engine": 0.3}})");
  const Panel& p = kPanels[1];
  {
    TestHost t{GameAssets()};
    FrontendSettings loaded;
    ASSERT_TRUE(LoadSettings(path, loaded, t.log));
    SettingsKeeper keeper(*t.host, loaded, path);
    ASSERT_TRUE(t.Boot(p.scene));
    OpenPanel(t, p);
    ASSERT_TRUE(SliderOf(t, p));
    EXPECT_FLOAT_EQ(SliderOf(t, p)->value, 1.4f);
    keeper.AfterFrame(true);
    std::string untouched = test::ReadFile(path);
    EXPECT_NE(untouched.find("\"width\": 1600,"), std::string::npos) << "rewritten:\n" << untouched;

    t.host->SetWidgetValue(SliderOf(t, p)->object().handle(), 2.5f);
    t.Frames(1);
    keeper.AfterFrame();
    EXPECT_EQ(test::ReadFile(path), untouched) << "a change waits a second";
    t.Seconds(1.2f);
    keeper.AfterFrame();
    EXPECT_NE(test::ReadFile(path), untouched);
  }
  FrontendSettings next;
  Log log;
  ASSERT_TRUE(LoadSettings(path, next, log));
  EXPECT_FLOAT_EQ(next.steeringSensitivity, 2.5f);
  EXPECT_EQ(next.width, 1600);
  EXPECT_EQ(next.keys.brake, std::vector<std::string>{"B"});
  EXPECT_FLOAT_EQ(next.sound.engine, 0.3f);

  TestHost t{GameAssets()};
  SettingsKeeper keeper(*t.host, next, path);
  ASSERT_TRUE(t.Boot(p.scene));
  OpenPanel(t, p);
  ASSERT_TRUE(SliderOf(t, p));
  EXPECT_FLOAT_EQ(SliderOf(t, p)->value, 2.5f);
}

}  // namespace
}  // namespace bp
