// What a parking level costs: loading a mode's scene (six vehicles, ten levels), one frame of
// it driven along the level's path, the autopilot's own cost apart, and the plain physics of
// the same scene (its bodies and the one vehicle, stepped with the same inputs and nothing
// else) to compare the host's frame with.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/Host.hpp"
#include "engine/Log.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Vehicle.hpp"
#include "engine/store/SavedProgress.hpp"
#include "tools/Autopilot.hpp"

namespace bp {
namespace {

const char* const kScenes[] = {"junglemode", "SnowMode", "DesertScene", "MountainScene"};
const char* const kLevelKeys[] = {"CurrentLevel", "CurrentLevel2", "CurrentLevel3",
                                  "CurrentLevel4"};
constexpr int kDrive = 3000;  // frames of driving before the level starts again

struct Run {
  Log log;
  std::unique_ptr<Host> host;
  explicit Run(int mode, int level) {
    log.SetEcho(false);
    HostSettings s;
    s.assetsDir = BUSPARKING_BUILD_ASSETS;
    s.ads = false;
    host = std::make_unique<Host>(s, log);
    host->progress().SetInt(kLevelKeys[mode], level);
    host->progress().SetInt("tut", 1);
    host->Boot(kScenes[mode]);
  }
  void Restart() {
    host->scenes().LoadScene("junglemode");
    host->Frame(1.0f / 60);
  }
};

// The autopilot's inputs for the longest level of mode one (turns, reversing, obstacles),
// recorded once: replaying them drives the same frames without the autopilot's cost.
const std::vector<FrameInput>& Drive() {
  static const std::vector<FrameInput> inputs = [] {
    Run r(0, 9);
    Autopilot pilot(*r.host);
    pilot.FindPath();
    std::vector<FrameInput> out;
    for (int i = 0; i < kDrive; ++i) {
      FrameInput in;
      pilot.Drive(in);
      out.push_back(in);
      r.host->Frame(1.0f / 60, in);
    }
    return out;
  }();
  return inputs;
}

void BM_LoadParkingScene(benchmark::State& state) {
  const int mode = int(state.range(0));
  Run r(mode, 9);
  for (auto _ : state) {
    r.host->scenes().LoadScene(kScenes[mode]);
    r.host->Frame(1.0f / 60);  // the load happens at the end of this frame
  }
}
BENCHMARK(BM_LoadParkingScene)->DenseRange(0, 3)->ArgName("mode")->Unit(benchmark::kMillisecond);

// One frame of the host: input, physics, every script, sequences, the store.
void BM_ParkingFrame(benchmark::State& state) {
  const auto& inputs = Drive();
  Run r(0, 9);
  size_t i = 0;
  for (auto _ : state) {
    r.host->Frame(1.0f / 60, inputs[i]);
    if (++i == inputs.size()) {
      state.PauseTiming();
      r.Restart();
      i = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel("host frame, autopilot inputs replayed");
}
BENCHMARK(BM_ParkingFrame)->Unit(benchmark::kMicrosecond);

// The physics alone in the same scene: the world with the level's bodies and the vehicle,
// one step a frame with the same inputs.
void BM_ParkingPlainPhysics(benchmark::State& state) {
  const auto& inputs = Drive();
  Run r(0, 9);
  PhysicsWorld* world = &r.host->physics().World();
  Vehicle* bus = r.host->physics().ActiveVehicleBody();
  if (!bus) {
    state.SkipWithError("no vehicle in the level");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    bus->SetInput(inputs[i].throttle, inputs[i].steer, inputs[i].brake);
    world->Step();
    benchmark::DoNotOptimize(world->TakeBegins());
    if (++i == inputs.size()) {
      state.PauseTiming();
      r.Restart();
      world = &r.host->physics().World();
      bus = r.host->physics().ActiveVehicleBody();
      i = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel("world step and vehicle only");
}
BENCHMARK(BM_ParkingPlainPhysics)->Unit(benchmark::kMicrosecond);

// The autopilot's own work each frame (path following, speed planning), timed alone.
void BM_AutopilotDrive(benchmark::State& state) {
  Run r(0, 9);
  auto pilot = std::make_unique<Autopilot>(*r.host);
  pilot->FindPath();
  int frames = 0;
  for (auto _ : state) {
    FrameInput in;
    auto start = std::chrono::steady_clock::now();
    pilot->Drive(in);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    r.host->Frame(1.0f / 60, in);
    if (++frames % kDrive == 0) {
      r.Restart();
      pilot = std::make_unique<Autopilot>(*r.host);
      pilot->FindPath();
    }
  }
  state.SetLabel("autopilot only");
}
BENCHMARK(BM_AutopilotDrive)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
