// What a parking level costs: loading a mode's scene (six vehicles, ten levels), and one
// frame of it with the vehicle driven along the level's path by the autopilot.
#include <benchmark/benchmark.h>

#include <memory>

#include "tools/Autopilot.hpp"
#include "engine/Host.hpp"
#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

const char* const kScenes[] = {"junglemode", "SnowMode", "DesertScene", "MountainScene"};
const char* const kLevelKeys[] = {"CurrentLevel", "CurrentLevel2", "CurrentLevel3",
                                  "CurrentLevel4"};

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
};

void BM_LoadParkingScene(benchmark::State& state) {
  const int mode = int(state.range(0));
  Run r(mode, 9);
  for (auto _ : state) {
    r.host->scenes().LoadScene(kScenes[mode]);
    r.host->Frame(1.0f / 60);  // the load happens at the end of this frame
  }
}
BENCHMARK(BM_LoadParkingScene)->DenseRange(0, 3)->ArgName("mode")->Unit(benchmark::kMillisecond);

void BM_ParkingFrame(benchmark::State& state) {
  Run r(0, 9);  // the longest level of mode one: turns, reversing, obstacles
  auto pilot = std::make_unique<Autopilot>(*r.host);
  pilot->FindPath();
  long frames = 0;
  for (auto _ : state) {
    FrameInput in;
    pilot->Drive(in);
    r.host->Frame(1.0f / 60, in);
    // Start the level again well before its end, so every frame is a driving one.
    if (++frames % 3000 == 0) {
      state.PauseTiming();
      r.host->scenes().LoadScene("junglemode");
      r.host->Frame(1.0f / 60);
      pilot = std::make_unique<Autopilot>(*r.host);
      pilot->FindPath();
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ParkingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
