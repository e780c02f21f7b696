#include "tools/LevelValidator.hpp"

#include "game/level/ParkingMode.hpp"

#include <cstdio>

#include "tools/Autopilot.hpp"
#include "engine/Host.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

namespace {

struct ModeInfo {
  const ParkingMode& mode;
  const char* controller;  // the class whose time limits and time-out the run reads
};

const ModeInfo kModes[] = {
    {kJungleMode, "Controller_Script"},
    {kSnowMode, "ModeTwo_Scripts"},
    {kDesertMode, "DesertMode_Script"},
    {kMountainMode, "MountainMode_Script"},
};

constexpr int kLevelsPerMode = 10;
constexpr double kGraceSeconds = 10;  // run on past the limit to see the time-out taken

}  // namespace

LevelReport LevelValidator::Run(int mode, int level) const {
  const ModeInfo& m = kModes[mode - 1];
  LevelReport r;
  r.mode = mode;
  r.level = level;
  Log log;
  log.SetEcho(false);
  enum class Seen { None, Complete, Fail } seen = Seen::None;
  log.AddListener([&](LogLevel, std::string_view text) {
    if (seen != Seen::None) return;
    if (text.rfind("Comp.............", 0) == 0) seen = Seen::Complete;
    if (text.rfind("Fail.............", 0) == 0) seen = Seen::Fail;
  });
  HostSettings settings;
  settings.assetsDir = assetsDir_;
  settings.ads = false;
  Host host(settings, log);
  // A fresh store with this level chosen and unlocked; the tutorial already seen.
  SavedProgress& p = host.progress();
  p.Set(m.mode.currentLevelKey, level);
  p.Set(m.mode.unlockedLevelKey, level);
  p.Set(keys::Tutorial, 1);
  p.Set(keys::SoundValue, 1.0f);
  if (!host.Boot(m.mode.scene)) {
    r.result = "error: the scene did not load";
    return r;
  }
  auto controllers = host.ScriptsOf(m.controller);
  Behaviour* controller = controllers.empty() ? nullptr : controllers.front();
  const ScriptInfo::FieldInfo* times = controller ? controller->info().FindField("alltimes") : nullptr;
  auto limit = times && times->number ? times->number(*controller, size_t(level)) : std::nullopt;
  if (!limit) {
    r.result = "error: no time limit for the level";
    return r;
  }
  r.limit = int(*limit);
  const ScriptInfo::FieldInfo* over = controller->info().FindField("TimeOver");
  Autopilot pilot(host);
  if (!pilot.FindPath()) {
    r.result = "error: the level has no path";
    return r;
  }
  double start = host.clock().time();
  while (!host.quitRequested()) {
    FrameInput in;
    pilot.Drive(in);
    host.Frame(1.0f / 60, in);
    double used = host.clock().time() - start;
    if (seen == Seen::Complete) {
      r.result = "complete";
      r.seconds = used;
      break;
    }
    if (seen == Seen::Fail) {
      r.result = "fail";
      r.seconds = used;
      break;
    }
    bool timeOver = over && over->number && over->number(*controller, 0).value_or(0) != 0;
    if (timeOver || used > r.limit + kGraceSeconds || host.clock().timeScale == 0) {
      r.result = "timeout";
      r.seconds = used;
      break;
    }
  }
  r.marginPercent = r.limit > 0 ? (r.limit - r.seconds) / r.limit * 100 : 0;
  r.passed = r.result == "complete" && r.marginPercent >= kMinMarginPercent;
  return r;
}

std::vector<LevelReport> LevelValidator::RunAll(int onlyMode) const {
  std::vector<LevelReport> out;
  for (int mode = 1; mode <= 4; ++mode) {
    if (onlyMode && mode != onlyMode) continue;
    for (int level = 0; level < kLevelsPerMode; ++level) out.push_back(Run(mode, level));
  }
  return out;
}

std::string LevelValidator::Row(const LevelReport& r) {
  char b[256];
  std::snprintf(b, sizeof b, "mode %d  level %d  %-9s %6.1f s of %4d s  margin %5.1f %%%s", r.mode,
                r.level, r.result.c_str(), r.seconds, r.limit, r.marginPercent,
                r.passed ? "" : "  <-- FAILED");
  return b;
}

}  // namespace bp
