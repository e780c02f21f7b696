// Window costs on whatever GL the machine has (llvmpipe without a GPU): a 1280 x 720 frame of
// the heaviest scene, drawn, and the start-up to the first frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "game/ads/AdNetworks.hpp"
#include "engine/Frontend.hpp"
#include "engine/Host.hpp"
#include "engine/ModelLibrary.hpp"
#include "engine/RenderViewBuilder.hpp"
#include "engine/store/SavedProgress.hpp"
#include "frontend/UiFocus.hpp"
#include "game/menus/MainMode.hpp"

namespace bp {
namespace {

using Clock = std::chrono::steady_clock;

// CPU time of every thread of the process (the rasteriser's too): on a loaded machine this
// says more about the work a frame takes than the wall clock does.
double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

void UseOffscreenWithoutDisplay() {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// A window without vsync, or null (the benchmark is then skipped with an error).
std::unique_ptr<Frontend> OpenWindow(benchmark::State& state, Log& log) {
  log.SetEcho(false);
  FrontendSettings fs;
  fs.vsync = false;
  fs.frameCap = 0;  // the frame's own cost, not the cap's wait
  auto frontend = CreateSdlFrontend(fs, log);
  if (!frontend) state.SkipWithError("no window");
  return frontend;
}

HostSettings Settings() {
  HostSettings s;
  s.assetsDir = BUSPARKING_BUILD_ASSETS;
  return s;
}

void FrameOfScene(benchmark::State& state, const char* scene, bool day, int cameraPresses) {
  UseOffscreenWithoutDisplay();
  Log log;
  auto frontend = OpenWindow(state, log);
  if (!frontend) return;
  MainMode::isDay = day;  // read by the scene's scripts as it starts
  Host host(Settings(), log);
  host.progress().SetInt("tut", 1);
  host.Boot(scene);
  for (int i = 0; i < cameraPresses; ++i)
    for (Behaviour* b : host.ScriptsOf("camerascript1")) b->CallMethod("camerabtn");
  RenderViewBuilder builder;
  RenderView view;
  auto frame = [&] {
    FrameInput in;
    frontend->Poll(in);
    in.throttle = 0.5f;
    host.Frame(1.0f / 60, in);
    builder.Build(host, view);
    frontend->Present(view);
  };
  // The frames measured are those of the settled scene: its first frames ask for the drawn
  // models' lighter copies, which a worker makes in idle time (within seconds in a game capped
  // at the screen's rate; never while a benchmark keeps both cores busy), so wait for them.
  for (int i = 0; i < 3; ++i) frame();
  host.models().WaitForCopies();
  for (int i = 0; i < 3; ++i) frame();
  std::vector<double> ms, cpu;
  for (auto _ : state) {
    auto t0 = Clock::now();
    double c0 = ProcessCpuMs();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    cpu.push_back(ProcessCpuMs() - c0);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["draws"] = double(view.draws.size());
  MainMode::isDay = true;
}

// The frame benchmarks: a scene, by day or night, from the chase camera or another view.
struct SceneFrame {
  const char* name;
  const char* scene;
  bool day = true;
  int cameraPresses = 0;  // camera button presses before timing (1: the driver's seat)
};
const SceneFrame kSceneFrames[] = {
    {"BM_FrameFreeMode", "FreeMode"},
    // By night: headlights, street lamps and their pools, the starry sky.
    {"BM_FrameFreeModeNight", "FreeMode", false},
    // By night from the driver's seat: the headlights' light fills much of the view.
    {"BM_FrameFreeModeNightCab", "FreeMode", false, 1},
    {"BM_FrameJungleMode", "junglemode"},
    {"BM_FrameSnowMode", "SnowMode"},
    {"BM_FrameDesertScene", "DesertScene"},
    {"BM_FrameMountainScene", "MountainScene"},
    {"BM_FrameMainMenu", "MainMenu"},
    {"BM_FrameGarage", "Gun Selection"},
};
const bool kSceneFramesRegistered = [] {
  for (const SceneFrame& f : kSceneFrames)
    benchmark::RegisterBenchmark(f.name, [f](benchmark::State& state) {
      FrameOfScene(state, f.scene, f.day, f.cameraPresses);
    })->Unit(benchmark::kMillisecond)->Iterations(300);
  return true;
}();

// The keyboard focus's share of a frame: finding the controls a press could reach (and their
// reading order) in a scene's UI, as Present does once a frame.
void FocusOfScene(benchmark::State& state, const char* scene) {
  Log log;
  log.SetEcho(false);
  Host host(Settings(), log);
  host.progress().SetInt("tut", 1);
  host.Boot(scene);
  host.Frame(1.0f / 60, FrameInput{});
  RenderViewBuilder builder;
  RenderView view;
  builder.Build(host, view);
  UiFocus focus;
  for (auto _ : state) {
    focus.SetShown(view);
    benchmark::DoNotOptimize(focus.Focusable().data());
  }
  state.counters["ui_items"] = double(view.ui.size());
  state.counters["focusable"] = double(focus.Focusable().size());
}

void BM_FocusMainMenu(benchmark::State& state) { FocusOfScene(state, "MainMenu"); }
BENCHMARK(BM_FocusMainMenu)->Unit(benchmark::kMicrosecond);

void BM_FocusJungleMode(benchmark::State& state) { FocusOfScene(state, "junglemode"); }
BENCHMARK(BM_FocusJungleMode)->Unit(benchmark::kMicrosecond);

// A scene switch as the player meets it: from the main menu into a parking level, the level's
// load and its first drawn frame together (models and textures are already loaded once a run).
void BM_SwitchMenuToLevel(benchmark::State& state) {
  UseOffscreenWithoutDisplay();
  Log log;
  auto frontend = OpenWindow(state, log);
  if (!frontend) return;
  Host host(Settings(), log);
  host.progress().SetInt("tut", 1);
  host.Boot("MainMenu");
  RenderViewBuilder builder;
  RenderView view;
  auto frame = [&] {
    FrameInput in;
    frontend->Poll(in);
    host.Frame(1.0f / 60, in);
    builder.Build(host, view);
    frontend->Present(view);
  };
  // Every level once before measuring, as a player who has played each mode.
  for (const char* level : {"junglemode", "SnowMode", "DesertScene", "MountainScene", "MainMenu"}) {
    host.scenes().LoadScene(level);
    frame();
    frame();
    host.models().WaitForCopies();  // made by now in a game: see FrameOfScene
  }
  std::vector<double> ms;
  const char* levels[] = {"junglemode", "SnowMode", "DesertScene", "MountainScene"};
  int k = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    host.scenes().LoadScene(levels[k++ % 4]);
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    state.PauseTiming();
    host.scenes().LoadScene("MainMenu");
    frame();
    state.ResumeTiming();
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_SwitchMenuToLevel)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartupToFirstFrame(benchmark::State& state) {
  UseOffscreenWithoutDisplay();
  for (auto _ : state) {
    Log log;
    auto frontend = OpenWindow(state, log);
    if (!frontend) return;
    Host host(Settings(), log);
    AdNetworks ads(host);
    host.Boot();
    RenderViewBuilder builder;
    RenderView view;
    FrameInput in;
    frontend->Poll(in);
    host.Frame(1.0f / 60, in);
    builder.Build(host, view);
    frontend->Present(view);
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace bp
