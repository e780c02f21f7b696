// What the menus cost: a frame of the main menu (the slider stored every frame), a frame of
// the level list (four lockers reading their key per button), a frame of the shop, and a
// load of each of the heavier menu scenes.
#include <benchmark/benchmark.h>

#include "engine/Host.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

struct Menu {
  Log log;
  std::unique_ptr<Host> host;
  explicit Menu(const char* scene) {
    log.SetEcho(false);
    HostSettings s;
    s.assetsDir = BUSPARKING_BUILD_ASSETS;
    host = std::make_unique<Host>(s, log);
    host->progress().SetInt("mode", 1);
    host->progress().SetInt("ModeOnelevelOpen", 9);
    host->Boot(std::string(scene));
  }
};

void BM_MenuFrame(benchmark::State& state, const char* scene) {
  Menu m(scene);
  for (auto _ : state) m.host->Frame(1.0f / 60);
}
BENCHMARK_CAPTURE(BM_MenuFrame, MainMenu, "MainMenu");
BENCHMARK_CAPTURE(BM_MenuFrame, levelselection, "levelselection");
BENCHMARK_CAPTURE(BM_MenuFrame, GunSelection, "Gun Selection");

void BM_MenuLoad(benchmark::State& state, const char* scene) {
  Menu m(scene);
  for (auto _ : state) m.host->scenes().LoadScene(scene);
}
BENCHMARK_CAPTURE(BM_MenuLoad, MainMenu, "MainMenu");
BENCHMARK_CAPTURE(BM_MenuLoad, garage, "garage");
BENCHMARK_CAPTURE(BM_MenuLoad, levelselection, "levelselection");

}  // namespace
}  // namespace bp
