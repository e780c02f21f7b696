#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "engine/Log.hpp"
#include "engine/Settings.hpp"
#include "support/LogCapture.hpp"
#include "support/TestFiles.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;

class SettingsTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { test::WriteFile(path_, text); }

  test::TempDir dir_{"bp-settings"};
  std::string path_ = (dir_ / "busparking" / "settings.json").string();
  Log log_;
  test::LogCapture capture_{log_, LogLevel::Warning};
  std::vector<std::string>& warnings_ = capture_.texts;
};

// Files the game cannot take: one warning naming the file, the defaults, the file as it was,
// and no hang (a FIFO nobody writes blocked the start; /dev/zero never ended).
TEST_F(SettingsTest, BadFilesGiveOneWarningAndTheDefaults) {
  fs::create_directories(fs::path(path_).parent_path());
  struct Case {
    const char* name;
    std::function<std::string()> arrange;  // makes the file; returns the path to load
    const char* problem;
  };
  const Case cases[] = {
      {"a number no field can hold", [&] { Write("{\"uiScale\": 1e400}"); return path_; },
       "number overflow"},
      {"a whole number past 64 bits",
       [&] { Write("{\"shadowMapSize\": 18446744073709551615}"); return path_; },
       "shadowMapSize: expected a whole number from -1 to 8192"},
      {"a FIFO", [&] { EXPECT_EQ(mkfifo(path_.c_str(), 0644), 0); return path_; },
       "a FIFO, not a settings file"},
      {"a folder", [&] { fs::create_directory(path_); return path_; }, "a folder, not a settings file"},
      {"a device", [] { return std::string("/dev/zero"); }, "not a regular file"},
      {"over 1 MiB",
       [&] { Write("{\"width\": 1280" + std::string(1 << 20, ' ') + "}"); return path_; },
       "larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path_);
    warnings_.clear();
    std::string path = c.arrange();
    fs::file_status before = fs::status(path);
    FrontendSettings s;
    s.shadowMapSize = 512;  // what the defaults hold here
    EXPECT_FALSE(LoadSettings(path, s, log_));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(path), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(c.problem), std::string::npos) << warnings_[0];
    EXPECT_EQ(s.shadowMapSize, 512);
    EXPECT_EQ(fs::status(path).type(), before.type());
  }
  fs::remove_all(path_);
}

TEST_F(SettingsTest, FirstRunWritesTheDefaultsWhichReadBackTheSame) {
  FrontendSettings s;
  EXPECT_TRUE(LoadSettings(path_, s, log_));
  EXPECT_TRUE(warnings_.empty());
  std::string written = ReadFile(path_);
  EXPECT_EQ(written, SettingsJson(FrontendSettings{}));
  EXPECT_EQ(fs::directory_iterator(fs::path(path_).parent_path())->path(), fs::path(path_))
      << "no temporary file is left behind";

  FrontendSettings again;
  again.width = 1;  // overwritten by the file
  EXPECT_TRUE(LoadSettings(path_, again, log_));
  EXPECT_EQ(again.width, 1280);
  EXPECT_EQ(again.keys.throttle, (std::vector<std::string>{"Up", "W"}));
  EXPECT_EQ(ReadFile(path_), written);
}

// "msaa": -1 smooths edges on a GPU and leaves software GL's frame as it was; a number chooses,
// within what the driver offers.
TEST(MsaaPick, AutoByRendererAndTheFileOverrides) {
  struct Case {
    int setting;
    bool software;
    int maxSamples;
    int samples;
  };
  const Case cases[] = {
      {-1, false, 8, 4}, {-1, true, 8, 0},   // auto: 4x on a GPU, off on software GL
      {-1, false, 2, 2}, {-1, false, 0, 0},  // auto within the driver's limit
      {0, false, 8, 0},  {8, true, 8, 8},    // the file's choice, software GL too
      {16, false, 8, 8}, {1, false, 8, 0},   // capped; one sample is no multisampling
  };
  for (const Case& c : cases)
    EXPECT_EQ(PickMsaaSamples(c.setting, c.software, c.maxSamples), c.samples)
        << "msaa " << c.setting << (c.software ? ", software GL" : ", GPU") << ", driver max "
        << c.maxSamples;
  EXPECT_EQ(FrontendSettings{}.msaa, -1) << "the default is the machine's pick";
}

TEST_F(SettingsTest, ANamedFileThatIsMissingIsNotMade) {
  FrontendSettings s;
  EXPECT_FALSE(LoadSettings(path_, s, log_, /*writeDefaults=*/false));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("no such file"), std::string::npos) << warnings_[0];
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(SettingsTest, PlayerChoicesAreRead) {
  Write(R"({"width": 1920, "height": 1080, "fullscreen": true, "vsync": false, "uiScale": 1.25,
            "steeringSensitivity": 0.5, "shadowMapSize": 0, "renderScale": 0.75, "msaa": 8,
            "keys": {"throttle": ["I"], "brake": "Left Shift", "horn": "Return"},
            "sound": {"engine": 0.25, "ui": 0}})");
  FrontendSettings s;
  EXPECT_TRUE(LoadSettings(path_, s, log_));
  EXPECT_TRUE(warnings_.empty());
  EXPECT_EQ(s.width, 1920);
  EXPECT_EQ(s.height, 1080);
  EXPECT_TRUE(s.fullscreen);
  EXPECT_FALSE(s.vsync);
  EXPECT_FLOAT_EQ(s.uiScale, 1.25f);
  EXPECT_FLOAT_EQ(s.steeringSensitivity, 0.5f);
  EXPECT_EQ(s.shadowMapSize, 0);
  EXPECT_FLOAT_EQ(s.renderScale, 0.75f);
  EXPECT_EQ(s.msaa, 8);
  EXPECT_EQ(s.keys.throttle, (std::vector<std::string>{"I"}));
  EXPECT_EQ(s.keys.brake, (std::vector<std::string>{"Left Shift"}));
  EXPECT_EQ(s.keys.reverse, (std::vector<std::string>{"Down", "S"})) << "unnamed keys keep theirs";
  EXPECT_EQ(s.keys.horn, (std::vector<std::string>{"Return"}));
  EXPECT_EQ(s.sound, (SoundLevels{1, 0.25f, 1, 1, 0})) << "unnamed volumes stay full";
}

// The settings panels' volumes and steering go into the file the player keeps: everything else
// in it stays, a file that does not parse is never replaced, and no file at all gets the
// defaults.
TEST_F(SettingsTest, SavedPanelSettingsKeepTheRestOfTheFile) {
  PanelSettings panel{{0.5f, 0.25f, 1, 0, 0.75f}, 1.7f};
  const SoundLevels& mix = panel.sound;
  Write(R"({"width": 1920, "keys": {"brake": "Left Shift"}, "sound": {"master": 1},
            "steeringSensitivity": 0.5})");
  EXPECT_TRUE(SavePanelSettings(path_, panel, log_));
  FrontendSettings s;
  EXPECT_TRUE(LoadSettings(path_, s, log_));
  EXPECT_EQ(s.sound, mix);
  EXPECT_FLOAT_EQ(s.steeringSensitivity, 1.7f);
  EXPECT_EQ(s.width, 1920);
  EXPECT_EQ(s.keys.brake, (std::vector<std::string>{"Left Shift"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), {}), 1)
      << "no temporary file is left behind";

  Write("{ \"width\": ");
  EXPECT_FALSE(SavePanelSettings(path_, panel, log_));
  EXPECT_EQ(ReadFile(path_), "{ \"width\": ");

  fs::remove(path_);
  EXPECT_TRUE(SavePanelSettings(path_, panel, log_));
  FrontendSettings fresh;
  EXPECT_TRUE(LoadSettings(path_, fresh, log_));
  EXPECT_EQ(fresh.sound, mix);
  EXPECT_FLOAT_EQ(fresh.steeringSensitivity, 1.7f);
  EXPECT_EQ(fresh.width, 1280);

  // A value out of the file's range is kept as the nearest it accepts, so the file still loads.
  panel.steeringSensitivity = 9;
  EXPECT_TRUE(SavePanelSettings(path_, panel, log_));
  EXPECT_TRUE(LoadSettings(path_, fresh, log_));
  EXPECT_FLOAT_EQ(fresh.steeringSensitivity, 3);
}

// A bad file: one warning line that names the file and each problem; the file is untouched.
TEST_F(SettingsTest, BadFilesAreReportedOnceAndKept) {
  struct Case {
    const char* text;
    const char* problem;  // in the warning
    int width;            // what the settings end with
  };
  const Case cases[] = {
      {"{ \"width\": 1024,", "line 1, column 17", 1280},
      {"", "line 1, column 1", 1280},
      {"[1, 2]", "expected an object of settings", 1280},
      {R"({"width": 1024, "vsync": "often"})", "vsync: expected true or false", 1024},
      {R"({"width": 100})", "width: expected a whole number from 320 to 16384", 1280},
      {R"({"width": 1024.5})", "width: expected a whole number", 1280},
      {R"({"width": 1024, "uiScale": 9})", "uiScale: expected a number from 0.75 to 1.5", 1024},
      {R"({"widht": 1024})", "widht: not a setting", 1280},
      // A name with a line break (found by fuzzing) stays on the one warning line.
      {"{\"keys\": {\"throttle\\nx\": [\"Up\"]}, \"ui\\u0007\": 1}",
       "keys.throttle?x: not a setting; ui?: not a setting", 1280},
      {R"({"width": 1024, "ads": "real"})", "ads: expected \"house\" or \"test\"", 1024},
      {R"({"keys": {"brake": [1]}})", "keys.brake: expected a key name or a list of key names",
       1280},
      {R"({"keys": {"jump": "J"}})", "keys.jump: not a setting", 1280},
      {R"({"keys": "WASD"})", "keys: expected an object", 1280},
      {R"({"sound": {"master": 1.5}})", "sound.master: expected a number from 0 to 1", 1280},
      {R"({"sound": {"music": 0.5}})", "sound.music: not a setting", 1280},
      {R"({"sound": 0.5})", "sound: expected an object of volumes", 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write(c.text);
    warnings_.clear();
    FrontendSettings s;
    EXPECT_FALSE(LoadSettings(path_, s, log_));
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("settings: " + path_ + ": "), std::string::npos) << warnings_[0];
    EXPECT_NE(warnings_[0].find(c.problem), std::string::npos) << warnings_[0];
    EXPECT_EQ(warnings_[0].find('\n'), std::string::npos);
    EXPECT_EQ(s.width, c.width);
    EXPECT_TRUE(s.vsync);
    EXPECT_EQ(ReadFile(path_), c.text);
  }
}

TEST_F(SettingsTest, EveryProblemGoesOnTheOneLine) {
  Write(R"({"width": "wide", "fullscreen": 1, "height": 900})");
  FrontendSettings s;
  LoadSettings(path_, s, log_);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("width: expected a whole number"), std::string::npos);
  EXPECT_NE(warnings_[0].find("; fullscreen: expected true or false"), std::string::npos);
  EXPECT_EQ(s.height, 900);
}

TEST_F(SettingsTest, UnreadableOrUnwritablePlacesFallBackToTheDefaults) {
  // A folder where the file should be: not read, not replaced.
  fs::create_directories(path_);
  FrontendSettings s;
  EXPECT_FALSE(LoadSettings(path_, s, log_));
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("a folder, not a settings file"), std::string::npos) << warnings_[0];
  EXPECT_TRUE(fs::is_directory(path_));

  // A file where the folder should be: the defaults, with a warning, and nothing written.
  warnings_.clear();
  std::string blocked = (dir_ / "file" / "settings.json").string();
  std::ofstream(dir_ / "file") << "x";
  FrontendSettings t;
  LoadSettings(blocked, t, log_);
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_NE(warnings_[0].find("cannot create"), std::string::npos) << warnings_[0];
  EXPECT_EQ(t.width, 1280);
}

TEST_F(SettingsTest, DefaultPathFollowsXdgConfigHome) {
  const char* old = getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(DefaultSettingsPath(), "/cfg/busparking/settings.json");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as XDG says
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(DefaultSettingsPath(), home + "/.config/busparking/settings.json");
  }
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace bp
