// The game's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bp {

struct CommandLine {
  bool headless = false;
  std::optional<std::string> scene;      // start here instead of build position 0
  std::optional<std::string> savePath;   // default: $XDG_DATA_HOME/busparking/progress.db
  std::optional<std::string> assetsDir;  // default: the build tree's or the installed assets
  uint64_t seed = 1;
  std::optional<long long> frames;       // headless: run this many frames, then stop
  std::optional<std::string> scenario;   // headless: run this scenario script
  std::optional<std::string> logFile;    // default: $XDG_STATE_HOME/busparking/busparking.log
  std::optional<std::string> settingsFile;  // default: $XDG_CONFIG_HOME/busparking/settings.json
  bool printProgress = false;
  bool help = false;
  bool version = false;
  bool noAds = false;
  bool verbose = false;  // a player's run prints every log line, not only warnings and errors
  std::optional<std::string> adNetwork;  // "house" or "test"; default: the settings' choice
  std::optional<bool> fullscreen;        // --fullscreen / --windowed
  bool autopilot = false;
  bool validateLevels = false;
  std::optional<int> validateMode;
  std::optional<int> validateLevel;
  std::optional<int> validateVehicle;
  std::optional<uint64_t> monkey;
  std::optional<std::string> journal;    // monkey: append the values of every commit here
  std::optional<double> frameLimitMs;    // monkey: the longest frame allowed
  std::optional<std::string> screenshot;
  double screenshotAt = 3;
  std::optional<double> exitAfter;
  std::vector<std::string> extra;        // flags another layer reads

  // Parses argv; on a bad flag returns false with a one-line error.
  bool Parse(int argc, const char* const* argv, std::string& error);
  static std::string Usage();
  static std::string DefaultSavePath();
  static std::string DefaultAssetsDir(const char* argv0);
};

}  // namespace bp
