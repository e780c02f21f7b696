// Host costs: a frame of many scripted objects, and loading a large scene file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/Host.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

// A script with the usual per-frame work of a screen: read a key, write a key, move.
class BenchSpinner : public Behaviour {
 public:
  float speed = 1;
  Ref<SceneObject> other;
  // The names here must match the keys MakeAssets writes into each component, which is how the
  // scene's speed of 2 replaces the default of 1.
  static void Describe(ScriptInfo& s) {
    s.Field("speed", &BenchSpinner::speed);
    s.Field("other", &BenchSpinner::other);
  }
  void Update() override {
    Vec3 p = object().localPosition();
    p.x += speed * clock().deltaTime();
    object().SetLocalPosition(p);
    // The result is dropped on purpose: only the cost of following the reference counts, and an
    // empty one is skipped.
    if (other) other->activeSelf();
  }
};
BP_REGISTER_SCRIPT(BenchSpinner);

namespace {

std::string MakeAssets(int objects) {
  namespace fs = std::filesystem;
  // Both benchmarks ask for 1000 objects, so they share one folder and the second rewrites the
  // first's files.
  fs::path dir = fs::temp_directory_path() / ("bp-bench-" + std::to_string(objects));
  fs::create_directories(dir / "scenes/prefabs");
  std::ofstream(dir / "scenes/build.json") << R"({"scenes": [{"name": "Big", "file": "big.json"}]})";
  std::ofstream f(dir / "scenes/big.json");
  f << R"({"materials": {"M": {"color": [1, 0, 0]}}, "objects": [)";
  // Each object refers to the one before it, O999 to O998, while O0 has none before it and refers
  // to itself.
  for (int i = 0; i < objects; ++i) {
    f << (i ? "," : "") << R"({"name": "O)" << i << R"(", "position": [)" << i << R"(, 0, 0],
      "components": [{"type": "Renderer", "mesh": "Box", "material": "M"},
                     {"type": "BenchSpinner", "speed": 2, "other": "O)" << (i ? i - 1 : 0) << R"("}]})";
  }
  f << "]}";
  // Leaving the function closes f, so big.json is complete before a host reads it.
  return dir.string();
}

void BM_FrameOf1000ScriptedObjects(benchmark::State& state) {
  Log log;
  log.SetEcho(false);
  HostSettings s;
  s.assetsDir = MakeAssets(1000);
  Host host(s, log);
  host.Boot();
  for (auto _ : state) host.Frame(1.0f / 60);
}
BENCHMARK(BM_FrameOf1000ScriptedObjects)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf1000Objects(benchmark::State& state) {
  Log log;
  log.SetEcho(false);
  HostSettings s;
  s.assetsDir = MakeAssets(1000);
  Host host(s, log);
  // Writing the files and booting stay outside the timed loop.
  host.Boot();
  for (auto _ : state) host.scenes().LoadScene("Big");
}
BENCHMARK(BM_LoadSceneOf1000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bp
