// Saved-progress costs: map reads and writes, one frame's commit, and a checkpoint.
// The file goes to $BUSPARKING_BENCH_DIR, else the system temp folder (use a real disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

// A store in a fresh folder, filled like a player's: the catalogue plus ten vehicles.
struct BenchStore {
  fs::path dir;
  Log log;
  std::unique_ptr<SavedProgress> store;

  BenchStore() {
    const char* env = std::getenv("BUSPARKING_BENCH_DIR");
    fs::path root = env && *env ? fs::path(env) : fs::temp_directory_path();
    dir = root / ("bp-progress-bench-" + std::to_string(getpid()));
    fs::remove_all(dir);
    store = SavedProgress::Open((dir / "progress.db").string(), log);
    for (const char* k : {"Total_Cash", "vehicle", "music", "ControllType", "RemoveAds", "mode",
                          "CurrentLevel", "CurrentLevel2", "CurrentLevel3", "CurrentLevel4",
                          "ModeOnelevelOpen", "ModeTwolevelOpen", "ModeThreelevelOpen",
                          "ModeFourlevelOpen", "tut"})
      store->SetInt(k, 1);
    for (int i = 1; i < 10; ++i) store->SetInt("gun" + std::to_string(i), i % 2);
    store->SetFloat("soundvalue", 1.0f);
    store->Commit();
    store->Checkpoint();
  }
  ~BenchStore() {
    store.reset();
    fs::remove_all(dir);
  }
};

void BM_GetInt(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->GetInt("ModeThreelevelOpen"));
}
BENCHMARK(BM_GetInt);

void BM_GetFloat(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->GetFloat("soundvalue"));
}
BENCHMARK(BM_GetFloat);

// The volume slider's every-frame write: same value, nothing becomes dirty.
void BM_SetFloatUnchanged(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) b.store->SetFloat("soundvalue", 1.0f);
}
BENCHMARK(BM_SetFloatUnchanged);

void BM_SetIntChanged(benchmark::State& state) {
  BenchStore b;
  int32_t v = 0;
  for (auto _ : state) b.store->SetInt("Total_Cash", ++v);
}
BENCHMARK(BM_SetIntChanged);

void BM_CommitNothingDirty(benchmark::State& state) {
  BenchStore b;
  for (auto _ : state) benchmark::DoNotOptimize(b.store->Commit());
}
BENCHMARK(BM_CommitNothingDirty);

// 10,000 frames that each change one key and commit at the frame end, with no checkpoint in
// between (the longest a player can stay in one scene changing things).
void BM_FrameCommit(benchmark::State& state) {
  constexpr int kFrames = 10000;
  std::vector<double> us;
  us.reserve(kFrames);
  for (auto _ : state) {
    BenchStore b;
    us.clear();
    for (int frame = 0; frame < kFrames; ++frame) {
      b.store->SetInt("Total_Cash", 100 + frame);
      auto t0 = std::chrono::steady_clock::now();
      bool ok = b.store->Commit();
      auto t1 = std::chrono::steady_clock::now();
      if (!ok) state.SkipWithError("commit failed");
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
  }
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["p999_us"] = us[us.size() * 999 / 1000];
  state.counters["max_us"] = us.back();
  std::printf("frame commit over %d frames: median %.1f us, p99 %.1f us, max %.1f us\n", kFrames,
              us[us.size() / 2], us[us.size() * 99 / 100], us.back());
}
BENCHMARK(BM_FrameCommit)->Iterations(1)->Unit(benchmark::kMillisecond);

// A scene switch's checkpoint after state.range(0) committed frames.
void BM_Checkpoint(benchmark::State& state) {
  BenchStore b;
  int32_t v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < state.range(0); ++i) {
      b.store->SetInt("Total_Cash", ++v);
      b.store->Commit();
    }
    state.ResumeTiming();
    b.store->Checkpoint();
  }
}
BENCHMARK(BM_Checkpoint)->Arg(0)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
