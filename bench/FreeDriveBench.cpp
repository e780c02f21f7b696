// What free drive costs: loading its scene, and one frame of it with the chosen vehicle
// driving and the three views, the flickering lamps (by night) and the countdown running.
#include <benchmark/benchmark.h>

#include <memory>

#include "game/menus/MainMode.hpp"
#include "engine/Host.hpp"
#include "engine/Log.hpp"

namespace bp {
namespace {

struct Run {
  Log log;
  std::unique_ptr<Host> host;
  Run() {
    log.SetEcho(false);
    HostSettings s;
    s.assetsDir = BUSPARKING_BUILD_ASSETS;
    s.ads = false;
    host = std::make_unique<Host>(s, log);
  }
};

void BM_LoadFreeMode(benchmark::State& state) {
  Run r;
  r.host->Boot("FreeMode");
  for (auto _ : state) {
    r.host->scenes().LoadScene("FreeMode");
    r.host->Frame(1.0f / 60);  // the load happens at the end of this frame
  }
}
BENCHMARK(BM_LoadFreeMode)->Unit(benchmark::kMillisecond);

void BM_FreeModeFrame(benchmark::State& state) {
  MainMode::isDay = state.range(0) != 0;
  Run r;
  r.host->Boot("FreeMode");
  FrameInput drive;
  drive.throttle = 0.6f;
  drive.steer = 0.2f;  // a wide circle, so the run stays on the map
  long frames = 0;
  for (auto _ : state) {
    r.host->Frame(1.0f / 60, drive);
    // The countdown runs out after 90 s: start again so every frame is a driving one.
    if (++frames % 3000 == 0) {
      state.PauseTiming();
      r.host->scenes().LoadScene("FreeMode");
      r.host->Frame(1.0f / 60);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_FreeModeFrame)->Arg(1)->Arg(0)->ArgName("day")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
