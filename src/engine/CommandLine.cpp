/*
 * Turns argv into the fields of a CommandLine, builds the help text and finds the assets folder.
 * The table kFlags decides which flags exist and which take a value; Parse checks an argument
 * against it first, then a chain of comparisons stores the value. A new flag therefore needs both
 * a row and a branch: without the row it is refused as unknown, without the branch it is accepted
 * and has no effect. Parse stops at the first bad flag, and the fields set before it keep their
 * new values.
 */
#include "engine/CommandLine.hpp"

#include "engine/Numbers.hpp"

#include "engine/store/SavedProgress.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace bp {

namespace {

// A null arg marks a switch that takes no value. Otherwise arg is the placeholder shown in the
// help and in the "needs" error.
struct Flag {
  const char* name;
  const char* arg;
  const char* help;
};

const Flag kFlags[] = {
    {"--headless", nullptr, "run without a window, 1/60 s a frame"},
    {"--scene", "NAME", "start in this scene instead of the splash screen"},
    {"--save", "PATH", "saved progress file (default $XDG_DATA_HOME/busparking/progress.db)"},
    {"--assets", "DIR", "use another copy of the game's assets/ folder"},
    {"--seed", "N", "seed of the game's random numbers (default 1)"},
    {"--frames", "N", "headless: run N frames and stop"},
    {"--scenario", "FILE", "headless: run a scenario script and report PASS or FAIL"},
    {"--log", "FILE", "log to FILE (default $XDG_STATE_HOME/busparking/busparking.log)"},
    {"--settings", "FILE", "settings file (default $XDG_CONFIG_HOME/busparking/settings.json)"},
    {"--print-progress", nullptr, "print every saved key as KEY int|float VALUE and exit"},
    {"--no-ads", nullptr, "run with the ad networks switched off"},
    {"--verbose", nullptr, "window and demo: print every log line, not only warnings"},
    {"--ads", "house|test", "the game's own cards (window default) or the offline test ads"},
    {"--fullscreen", nullptr, "window: start fullscreen (and remember it)"},
    {"--windowed", nullptr, "window: start in a window (and remember it)"},
    {"--autopilot", nullptr, "the demo: menus to a level, driven by the autopilot"},
    {"--validate-levels", nullptr, "drive every parking level with every vehicle and report"},
    {"--mode", "N", "with --validate-levels: only parking mode N (1-4)"},
    {"--level", "N", "with --validate-levels: only level N of each mode (0-9)"},
    {"--vehicle", "N", "with --validate-levels: only vehicle N (0 is the first)"},
    {"--monkey", "SEED", "headless: press random buttons and drive at random (--frames N)"},
    {"--journal", "FILE", "with --monkey: append the keys of every commit to FILE"},
    {"--frame-limit", "MS", "with --monkey: a longer frame is an error (default 100)"},
    {"--screenshot", "PATH", "window: write a PNG of the window (see --at)"},
    {"--at", "SECONDS", "game seconds before --screenshot (default 3)"},
    {"--exit-after", "SECONDS", "window: end the run after this much time"},
    {"--help", nullptr, "show this help (also -h)"},
    {"--version", nullptr, "print the version and the build's commit"},
};

// Whole numbers and finite non-negative numbers, exactly as written: no spaces or signs around
// them, and nothing past the type's range.
bool ToU64(const std::string& s, uint64_t& out) {
  auto v = ParseInteger<uint64_t>(s);
  if (v) out = *v;
  return v.has_value();
}
bool ToDouble(const std::string& s, double& out) {
  // The sign is checked after out is written, so out means something only when the result is true.
  auto v = ParseFinite(s);
  if (v) out = *v;
  return v && *v >= 0;
}

}  // namespace

std::string CommandLine::Usage() {
  std::string u = "usage: busparking [flags]  (a flag's value as --flag VALUE or --flag=VALUE)\n";
  for (auto& f : kFlags) {
    std::string left = std::string("  ") + f.name + (f.arg ? std::string(" ") + f.arg : "");
    // Pads the left column so the help texts line up: "  --seed N" is 10 characters and gets 16
    // spaces. The size test matters because resize would cut a longer entry short.
    if (left.size() < 26) left.resize(26, ' ');
    u += left + " " + f.help + "\n";
  }
  return u;
}

bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
  // Starts at 1 because argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-h") a = "--help";
    // --flag=VALUE is --flag VALUE.
    std::optional<std::string> given;
    // Only the first '=' splits, so "--save=a=b" gives the value "a=b". "--scene=" gives an empty
    // value that still counts as given, so the next argument is not consumed.
    if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
      given = a.substr(eq + 1);
      a.resize(eq);
    }
    const Flag* flag = nullptr;
    for (auto& f : kFlags)
      if (a == f.name) flag = &f;
    if (!flag) {
      error = "unknown flag " + a + " (see --help)";
      return false;
    }
    std::string v;
    if (flag->arg && given) {
      v = *given;
    } else if (flag->arg) {
      // The following argument is taken as the value whatever it looks like, and ++i keeps the
      // loop from reading it again as a flag.
      if (i + 1 >= argc) {
        error = a + " needs " + flag->arg;
        return false;
      }
      v = argv[++i];
    } else if (given) {
      error = a + " takes no value";
      return false;
    }
    uint64_t u = 0;
    double d = 0;
    // Returns false so that a branch can fill in the error and leave Parse in one statement.
    auto bad = [&] {
      error = a + ": bad value \"" + v + "\"";
      return false;
    };
    // A repeated flag overwrites the earlier one, so "--fullscreen --windowed" ends windowed.
    // Ranges are tested on the 64-bit value before the cast, so a huge number is refused instead
    // of wrapping into range; the INT64_MAX limit on --frames does the same for long long. A
    // --frame-limit of 0 is refused, while --at and --exit-after accept 0. Optional fields stay
    // empty unless their flag appears, which lets the caller tell "not given" from a value.
    if (a == "--headless") headless = true;
    else if (a == "--scene") scene = v;
    else if (a == "--save") savePath = v;
    else if (a == "--assets") assetsDir = v;
    else if (a == "--seed") { if (!ToU64(v, u)) return bad(); seed = u; }
    else if (a == "--frames") { if (!ToU64(v, u) || u > uint64_t(INT64_MAX)) return bad(); frames = (long long)u; }
    else if (a == "--scenario") scenario = v;
    else if (a == "--log") logFile = v;
    else if (a == "--settings") settingsFile = v;
    else if (a == "--print-progress") printProgress = true;
    else if (a == "--no-ads") noAds = true;
    else if (a == "--verbose") verbose = true;
    else if (a == "--ads") { if (v != "house" && v != "test") return bad(); adNetwork = v; }
    else if (a == "--fullscreen") fullscreen = true;
    else if (a == "--windowed") fullscreen = false;
    else if (a == "--autopilot") autopilot = true;
    else if (a == "--validate-levels") validateLevels = true;
    else if (a == "--mode") { if (!ToU64(v, u) || u < 1 || u > 4) return bad(); validateMode = int(u); }
    else if (a == "--level") { if (!ToU64(v, u) || u > 9) return bad(); validateLevel = int(u); }
    else if (a == "--vehicle") { if (!ToU64(v, u) || u > 1000) return bad(); validateVehicle = int(u); }
    else if (a == "--monkey") { if (!ToU64(v, u)) return bad(); monkey = u; }
    else if (a == "--journal") journal = v;
    else if (a == "--frame-limit") { if (!ToDouble(v, d) || d <= 0) return bad(); frameLimitMs = d; }
    else if (a == "--screenshot") screenshot = v;
    else if (a == "--at") { if (!ToDouble(v, d)) return bad(); screenshotAt = d; }
    else if (a == "--exit-after") { if (!ToDouble(v, d)) return bad(); exitAfter = d; }
    else if (a == "--help") help = true;
    else if (a == "--version") version = true;
  }
  return true;
}

std::string CommandLine::DefaultSavePath() { return SavedProgress::DefaultPath(); }

// Tries the folder relative to the executable, then the build tree's, then the installed one. The
// first two count only if they hold scenes/build.json; the last is returned unchecked, so a caller
// can still get a folder that does not exist.
std::string CommandLine::DefaultAssetsDir(const char* argv0) {
  namespace fs = std::filesystem;
  // Passing ec makes the filesystem calls report failure through it instead of throwing, so a
  // failed test just moves on to the next candidate.
  std::error_code ec;
  // The installed game: <prefix>/games/busparking finds <prefix>/share/games/busparking.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // argv0 is the fallback for when the link cannot be read. With neither, exe stays empty and the
  // relative lookup is skipped.
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  if (!exe.empty()) {
    fs::path installed = (exe.parent_path() / BUSPARKING_ASSETS_FROM_BIN).lexically_normal();
    if (fs::exists(installed / "scenes/build.json", ec)) return installed.string();
  }
  if (fs::exists(fs::path(BUSPARKING_BUILD_ASSETS) / "scenes/build.json", ec))
    return BUSPARKING_BUILD_ASSETS;
  return BUSPARKING_INSTALL_ASSETS;
}

}  // namespace bp
