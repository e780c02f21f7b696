// Saved-progress costs: map reads and writes, the end of a frame (handing the changed keys to
// the writer thread) with the disk idle and under a competing writer, and the writer's round trip.
// The file goes to $BUSPARKING_BENCH_DIR, else the system temp folder (use a real disk).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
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
    store->Checkpoint();
    store->Flush();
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
  for (auto _ : state) b.store->Commit();
}
BENCHMARK(BM_CommitNothingDirty);

// A competing writer on the same disk: a shell loop of synchronous 64 MiB dd writes next to the
// store, in a process group of its own that the destructor ends.
struct CompetingWriter {
  pid_t pid = -1;
  explicit CompetingWriter(const fs::path& dir) {
    std::string file = (dir / "competitor").string();
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      std::string loop = "while :; do dd if=/dev/zero of='" + file +
                         "' bs=1M count=64 oflag=sync status=none; done";
      execl("/bin/sh", "sh", "-c", loop.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    setpgid(pid, pid);
    usleep(500 * 1000);  // let it reach the disk
  }
  ~CompetingWriter() {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
};

// The end of 100,000 frames that each change one key: the cost of Commit, which hands the key
// to the writer thread. Each frame does 20 us of other work, so the frames come far faster than
// 60 a second and the writer coalesces many of them into each transaction.
// Arg 0: the disk idle; 1: with a competing writer.
void BM_EndOfFrame(benchmark::State& state) {
  constexpr int kFrames = 100000;
  std::vector<double> us, cpu;  // wall time; the thread's own CPU time (no time descheduled)
  us.reserve(kFrames);
  cpu.reserve(kFrames);
  uint64_t commits = 0;
  double flushMs = 0;
  for (auto _ : state) {
    BenchStore b;
    std::unique_ptr<CompetingWriter> competitor;
    if (state.range(0) == 1) competitor = std::make_unique<CompetingWriter>(b.dir);
    std::atomic<uint64_t> written = 0;
    b.store->SetJournal([&](const std::vector<SavedProgress::Entry>&) { ++written; }, nullptr);
    us.clear();
    cpu.clear();
    for (int frame = 0; frame < kFrames; ++frame) {
      auto work = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
      while (std::chrono::steady_clock::now() < work) {
      }
      b.store->SetInt("Total_Cash", 100 + frame);
      if (frame % 7 == 0) b.store->SetInt("gun" + std::to_string(frame % 10), frame & 1);
      timespec c0{}, c1{};
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
      auto t0 = std::chrono::steady_clock::now();
      b.store->Commit();
      auto t1 = std::chrono::steady_clock::now();
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      cpu.push_back(double(c1.tv_sec - c0.tv_sec) * 1e6 + double(c1.tv_nsec - c0.tv_nsec) / 1e3);
    }
    auto f0 = std::chrono::steady_clock::now();
    if (!b.store->Flush()) state.SkipWithError("a commit failed");
    flushMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
    commits = written;
  }
  std::sort(us.begin(), us.end());
  std::sort(cpu.begin(), cpu.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["max_us"] = us.back();
  state.counters["cpu_max_us"] = cpu.back();
  state.counters["commits"] = double(commits);
  state.counters["final_flush_ms"] = flushMs;
  std::printf("end of frame over %d frames (%s): median %.2f us, p99 %.2f us, max %.1f us "
              "(thread CPU time: max %.1f us); %llu commits, last flush %.1f ms\n",
              kFrames, state.range(0) ? "competing writer" : "disk idle", us[us.size() / 2],
              us[us.size() * 99 / 100], us.back(), cpu.back(), static_cast<unsigned long long>(commits),
              flushMs);
}
BENCHMARK(BM_EndOfFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// From a frame's Commit until its write is in the file: the writer's round trip, which the
// 100 ms promise bounds. Arg as above.
void BM_CommitToDisk(benchmark::State& state) {
  BenchStore b;
  std::unique_ptr<CompetingWriter> competitor;
  if (state.range(0) == 1) competitor = std::make_unique<CompetingWriter>(b.dir);
  std::vector<double> ms;
  int32_t v = 0;
  for (auto _ : state) {
    b.store->SetInt("Total_Cash", ++v);
    auto t0 = std::chrono::steady_clock::now();
    if (!b.store->Flush()) state.SkipWithError("a commit failed");
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_CommitToDisk)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A scene switch asks for a checkpoint: the frame's side of it, after state.range(0) commits.
void BM_CheckpointRequest(benchmark::State& state) {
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
BENCHMARK(BM_CheckpointRequest)->Arg(0)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
