#include "app/Startup.hpp"

#include <filesystem>

#include "BuildInfo.hpp"
#include "engine/Log.hpp"
#include "engine/Settings.hpp"

namespace bp {

namespace {
constexpr long kLogRotateBytes = 1 << 20;
constexpr int kLogFilesKept = 3;
}  // namespace

std::string VersionText() {
  return std::string("busparking ") + BUSPARKING_VERSION + " (commit " + BUSPARKING_COMMIT + ")";
}

bool IsPlayerRun(const CommandLine& cl) {
  return !cl.headless && !cl.scenario && !cl.frames && !cl.monkey && !cl.validateLevels &&
         !cl.printProgress;
}

void OpenLogFile(const CommandLine& cl, Log& log) {
  // Tool runs come by the hundred in tests; they keep to stderr unless asked.
  if (!cl.logFile && !IsPlayerRun(cl)) return;
  std::string path = cl.logFile.value_or(Log::DefaultPath());
  std::error_code ec;
  if (!cl.logFile)
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (!log.OpenRotatingFile(path, kLogRotateBytes, kLogFilesKept))
    log.Warning("cannot open log file " + path);
}

std::string PlayerSettingsPath(const CommandLine& cl) {
  // Scenario runs in a window (screenshots) keep to the defaults, whatever the player chose.
  if (!cl.settingsFile && !IsPlayerRun(cl)) return "";
  return cl.settingsFile.value_or(DefaultSettingsPath());
}

FrontendSettings LoadPlayerSettings(const CommandLine& cl, Log& log) {
  FrontendSettings fs;
  std::string path = PlayerSettingsPath(cl);
  if (path.empty()) return fs;
  // A file named on the command line is the player's own: it is read, never made. Only a file
  // read without a problem takes what the player changes in the game (window, controls); one
  // with mistakes stays exactly as the player left it.
  if (LoadSettings(path, fs, log, !cl.settingsFile)) fs.path = path;
  return fs;
}

}  // namespace bp
