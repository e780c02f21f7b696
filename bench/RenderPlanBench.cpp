// The renderer's GL-free share of a frame: building the view of a scene and planning it
// (culling, batches, lights, shadow box), as the window does before it draws.
#include <benchmark/benchmark.h>

#include "engine/Host.hpp"
#include "engine/RenderPlan.hpp"
#include "engine/RenderViewBuilder.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

void PlanOfScene(benchmark::State& state, const char* scene, bool shadows) {
  Log log;
  log.SetEcho(false);
  HostSettings hs;
  hs.assetsDir = BUSPARKING_BUILD_ASSETS;
  Host host(hs, log);
  host.progress().SetInt("tut", 1);
  host.Boot(scene);
  host.Frame(1.0f / 60, FrameInput{});
  RenderViewBuilder builder;
  RenderView view;
  builder.Build(host, view);
  PlanSettings settings;
  settings.shadowSize = shadows ? 2048 : 0;
  RenderPlan plan;
  for (auto _ : state) {
    plan.Build(view, settings);
    benchmark::DoNotOptimize(plan.instances.data());
  }
  state.counters["draws"] = double(view.draws.size());
  state.counters["batches"] = double(plan.opaque.size() + plan.transparent.size());
  state.counters["culled"] = double(plan.culled);
}

void BM_PlanFreeMode(benchmark::State& state) { PlanOfScene(state, "FreeMode", false); }
BENCHMARK(BM_PlanFreeMode)->Unit(benchmark::kMicrosecond);

void BM_PlanJungleModeWithShadows(benchmark::State& state) {
  PlanOfScene(state, "junglemode", true);
}
BENCHMARK(BM_PlanJungleModeWithShadows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
