/*
 * Plays a parking level with the autopilot in a fresh host and reports how it ended and how much
 * of the time limit was left. The constructor reads the vehicle names, from which RunAll builds
 * its list of mode, level and vehicle combinations. RunAll then spreads them over forked workers,
 * which share a counter to pick work and a block of memory to return reports, or runs them one by
 * one in this process. Row formats a finished report as text.
 */
#include "tools/LevelValidator.hpp"

#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Host.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/level/ParkingMode.hpp"
#include "game/state/ProgressKeys.hpp"
#include "tools/Autopilot.hpp"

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

constexpr double kGraceSeconds = 10;  // run on past the limit to see the time-out taken

// One pair's report as the worker processes hand it back, in memory shared with the parent.
struct SharedReport {
  enum State : int { kPending, kRunning, kDone };
  std::atomic<int> state{kPending};
  // Fixed arrays because a std::string may keep its text in the worker's own heap, which the
  // parent cannot read; anything longer is cut to 119 characters.
  char result[120] = {};
  char touched[120] = {};
  double seconds = 0;
  int limit = 0;
  double marginPercent = 0;
  bool passed = false;
};

// 64 bytes leave room for the counter and keep the reports aligned for their double fields.
constexpr size_t kReportsOffset = 64;  // the reports follow the shared pair counter

int CoresAvailable() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

// What the vehicle most likely touched when the run failed: the "Water" object nearest to the
// outline of the player's vehicle.
std::string NearestHazard(Host& host) {
  SceneObject* v = host.physics().ActiveVehicle();
  if (!v) return "?";
  Scene* scene = host.activeScene();
  Quat inv = v->rotation().Conjugate();
  std::string best = "?";
  float bestD = 1e9f;
  host.objects().ForEach([&](SceneObject& o) {
    if (o.tag() != "Water" || !o.activeInHierarchy() || !scene || o.sceneId() != scene->id) return;
    Vec3 local = inv.Rotate(o.position() - v->position());
    // Adds the gaps beyond a half width of 1.3 and a half length of 6: a local offset of x 2.3, z
    // 8 gives 1 + 2 = 3. A point inside the outline gives 0, and height is left out.
    float d = std::max(std::fabs(local.x) - 1.3f, 0.0f) + std::max(std::fabs(local.z) - 6.0f, 0.0f);
    if (d < bestD) {
      bestD = d;
      best = o.Path();
    }
  });
  return best;
}

}  // namespace

LevelValidator::LevelValidator(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {
  std::string path = assetsDir_ + "/scenes/vehicles.json";
  std::ifstream in(path);
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!in || !doc.is_object() || !doc.contains("vehicles") || !doc["vehicles"].is_array()) {
    error_ = path + ": expected {\"vehicles\": [{\"name\": ...}, ...]}";
    return;
  }
  for (const auto& v : doc["vehicles"]) {
    if (!v.is_object() || !v.contains("name") || !v["name"].is_string()) {
      error_ = path + ": vehicle " + std::to_string(vehicles_.size()) + " has no name";
      // A partial list would let RunAll test some vehicles as if they were all, so one bad entry
      // empties it. The message above needs the count before this.
      vehicles_.clear();
      return;
    }
    vehicles_.push_back(v["name"].get<std::string>());
  }
}

LevelReport LevelValidator::Run(int mode, int level, int vehicle) const {
  LevelReport r;
  r.mode = mode;
  r.level = level;
  r.vehicle = vehicle;
  if (vehicle >= 0 && size_t(vehicle) < vehicles_.size()) r.vehicleName = vehicles_[size_t(vehicle)];
  if (mode < 1 || mode > 4) {
    r.result = "error: no parking mode " + std::to_string(mode);
    return r;
  }
  const ModeInfo& m = kModes[mode - 1];
  Log log;
  log.SetEcho(false);
  enum class Seen { None, Complete, Fail } seen = Seen::None;
  Host* running = nullptr;
  std::string touched;
  // The outcome is learnt from the game's log, and the first matching line decides; later ones are
  // ignored. rfind with position 0 tests for a prefix.
  log.AddListener([&](LogLevel, std::string_view text) {
    if (seen != Seen::None) return;
    if (text.rfind("Comp.............", 0) == 0) seen = Seen::Complete;
    if (text.rfind("Fail.............", 0) == 0) {
      seen = Seen::Fail;
      // Taken while the line is being logged, before later frames can move the vehicle away from
      // what it hit.
      if (running) touched = NearestHazard(*running);
    }
  });
  HostSettings settings;
  settings.assetsDir = assetsDir_;
  settings.ads = false;
  Host host(settings, log);
  running = &host;
  // A fresh store with this level chosen and unlocked, this vehicle bought and chosen, the
  // tutorial already seen.
  SavedProgress& p = host.progress();
  p.Set(m.mode.currentLevelKey, level);
  p.Set(m.mode.unlockedLevelKey, level);
  p.Set(keys::Vehicle, vehicle);
  if (vehicle > 0) p.Set(keys::Gun(vehicle), 1);
  p.Set(keys::Tutorial, 1);
  p.Set(keys::SoundValue, 1.0f);
  // The store must be filled before this call, so that the scene's scripts find the chosen level
  // and vehicle when they start.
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
    // A fixed step of 1/60 s keeps the simulated time independent of how fast the machine is.
    host.Frame(1.0f / 60, in);
    double used = host.clock().time() - start;
    // Tested before the time-out, so finishing in the same frame counts as complete.
    if (seen == Seen::Complete) {
      r.result = "complete";
      r.seconds = used;
      break;
    }
    if (seen == Seen::Fail) {
      r.result = "fail";
      r.touched = touched;
      r.seconds = used;
      break;
    }
    bool timeOver = over && over->number && over->number(*controller, 0).value_or(0) != 0;
    // With a limit of 120 s the run is cut off after 130 s. A time scale of 0 ends it as well,
    // because the used time could stop growing and the loop might never end.
    if (timeOver || used > r.limit + kGraceSeconds || host.clock().timeScale == 0) {
      r.result = "timeout";
      r.seconds = used;
      break;
    }
  }
  // A limit of 120 s and 90 s used give 25 %; going over the limit makes the margin negative.
  r.marginPercent = r.limit > 0 ? (r.limit - r.seconds) / r.limit * 100 : 0;
  // The margin alone is not enough: a fail after 30 s of 120 leaves 75 % and still does not pass.
  r.passed = r.result == "complete" && r.marginPercent >= kMinMarginPercent;
  return r;
}

std::vector<LevelReport> LevelValidator::RunAll(ValidatorFilter filter, int jobs) const {
  std::vector<LevelReport> out;
  std::vector<int> vehicles;
  for (int v = 0; v < int(vehicles_.size()); ++v)
    if (filter.vehicle < 0 || filter.vehicle == v) vehicles.push_back(v);
  if (filter.vehicle >= int(vehicles_.size())) vehicles.push_back(filter.vehicle);  // reported
  for (int mode = 1; mode <= 4; ++mode) {
    // Mode 0 selects all modes, while level and vehicle use a negative value for that because 0 is
    // a valid index.
    if (filter.mode && mode != filter.mode) continue;
    for (int level = 0; level < kLevelsPerMode; ++level)
      for (int v : vehicles) {
        if (filter.level >= 0 && level != filter.level) continue;
        LevelReport r;
        r.mode = mode;
        r.level = level;
        r.vehicle = v;
        if (size_t(v) < vehicles_.size()) r.vehicleName = vehicles_[size_t(v)];
        out.push_back(r);
      }
  }
  if (jobs <= 0) jobs = CoresAvailable();
  // No more workers than pairs; with nothing selected this is 0 and the serial branch returns an
  // empty list.
  jobs = std::min<int>(jobs, int(out.size()));
  auto known = [&](const LevelReport& r) { return size_t(r.vehicle) < vehicles_.size(); };
  auto unknown = [](LevelReport& r) {
    r.result = "error: no vehicle " + std::to_string(r.vehicle) + " in scenes/vehicles.json";
  };
  if (jobs <= 1) {
    for (auto& r : out) {
      if (known(r)) r = Run(r.mode, r.level, r.vehicle);
      else unknown(r);
    }
    return out;
  }

  // Workers take the next pair from a shared counter until none is left, and write each report
  // into shared memory; a worker that dies leaves its pair marked as running.
  size_t bytes = kReportsOffset + sizeof(SharedReport) * out.size();
  void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) return RunAll(filter, 1);
  auto* next = new (mem) std::atomic<int>(0);
  auto* reports = reinterpret_cast<SharedReport*>(static_cast<char*>(mem) + kReportsOffset);
  for (size_t i = 0; i < out.size(); ++i) new (&reports[i]) SharedReport;
  // Empties the stdio buffers before forking, or a child would inherit pending text and could
  // print it a second time.
  std::fflush(nullptr);
  std::vector<pid_t> workers;
  for (int j = 0; j < jobs; ++j) {
    pid_t pid = fork();
    if (pid == 0) {
      for (;;) {
        // fetch_add hands out each index once, so a slow pair holds up just its own worker.
        int i = next->fetch_add(1);
        if (i >= int(out.size())) break;
        SharedReport& s = reports[i];
        s.state = SharedReport::kRunning;
        LevelReport r = out[size_t(i)];
        if (known(r)) r = Run(r.mode, r.level, r.vehicle);
        else unknown(r);
        std::snprintf(s.result, sizeof s.result, "%s", r.result.c_str());
        std::snprintf(s.touched, sizeof s.touched, "%s", r.touched.c_str());
        s.seconds = r.seconds;
        s.limit = r.limit;
        s.marginPercent = r.marginPercent;
        s.passed = r.passed;
        // Set last, so that a report marked as done has all its fields written.
        s.state = SharedReport::kDone;
      }
      _exit(0);
    }
    if (pid > 0) workers.push_back(pid);
  }
  if (workers.empty()) {
    munmap(mem, bytes);
    return RunAll(filter, 1);
  }
  for (pid_t pid : workers) waitpid(pid, nullptr, 0);
  for (size_t i = 0; i < out.size(); ++i) {
    SharedReport& s = reports[i];
    LevelReport& r = out[i];
    if (s.state == SharedReport::kDone) {
      r.result = s.result;
      r.touched = s.touched;
      r.seconds = s.seconds;
      r.limit = s.limit;
      r.marginPercent = s.marginPercent;
      r.passed = s.passed;
    } else {
      // A pair is still pending when the workers died before reaching it.
      r.result = s.state == SharedReport::kRunning ? "error: the run crashed" : "error: not run";
    }
  }
  munmap(mem, bytes);
  return out;
}

std::string LevelValidator::Row(const LevelReport& r) {
  char b[320];
  std::snprintf(b, sizeof b,
                "mode %d  level %d  vehicle %d %-14s %-9s %6.1f s of %4d s  margin %5.1f %%%s",
                r.mode, r.level, r.vehicle, r.vehicleName.c_str(), r.result.c_str(), r.seconds,
                r.limit, r.marginPercent, r.passed ? "" : "  <-- FAILED");
  // Continued as a std::string, so the touched object's path is not limited by the size of b.
  std::string row = b;
  if (!r.touched.empty()) row += " (touched " + r.touched + ")";
  return row;
}

}  // namespace bp
