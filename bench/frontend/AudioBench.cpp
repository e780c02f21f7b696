// Sound costs. AudioFrame: what the game thread spends handing a busy frame's sound to OpenAL
// (a driven bus with its engine layers, beeper, indicator and tyres, ambience and scene loops,
// a click and an impact every frame). AudioMixOneFrame: what OpenAL's own mixing thread
// spends on 1/60 s of that sound, measured here on the loopback device that tests use.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/Log.hpp"
#include "frontend/audio/AudioEngine.hpp"

namespace bp {
namespace {

constexpr int kRate = 44100, kPerFrame = kRate / 60;

SoundView BusyView() {
  SoundView v;
  v.hasListener = true;
  v.listenerPosition = {0, 5, -12};
  v.vehicle.present = true;
  v.vehicle.reverse = true;
  v.vehicle.throttle = -0.5f;
  v.vehicle.speedKmh = -6;
  v.vehicle.steerAngle = 34;
  v.loops.push_back({1, "ambience_jungle", 1, false, {}});
  for (uint64_t i = 0; i < 4; ++i)
    v.loops.push_back({10 + i, "tyre_scrub", 0.5f, true, {float(i) * 10, 0, 20}});
  return v;
}

void Step(SoundView& v, double& t, int frame) {
  t += 1.0 / 60;
  v.time = t;
  v.vehicle.position = {0, 0, float(frame % 600) * 0.03f};
  v.shots.assign(1, {"click", 1});
  v.impacts.assign(1, {SoundImpact::Kind::Knock, {2, 0, 3}, 10});
}

void AudioFrame(benchmark::State& state) {
  Log log;
  log.SetEcho(false);
  AudioEngine audio;
  if (!audio.OpenLoopback(BUSPARKING_BUILD_ASSETS "/sounds", log, kRate)) {
    state.SkipWithError("no OpenAL loopback device");
    return;
  }
  SoundView v = BusyView();
  std::vector<float> buf(2 * kPerFrame);
  double t = 0;
  int frame = 0;
  for (auto _ : state) {
    Step(v, t, frame++);
    auto start = std::chrono::steady_clock::now();
    audio.Frame(v);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    audio.Render(buf.data(), kPerFrame);  // the mixing thread's share, outside the timing
  }
  state.counters["voices"] = audio.Voices();
}
BENCHMARK(AudioFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void AudioMixOneFrame(benchmark::State& state) {
  Log log;
  log.SetEcho(false);
  AudioEngine audio;
  if (!audio.OpenLoopback(BUSPARKING_BUILD_ASSETS "/sounds", log, kRate)) {
    state.SkipWithError("no OpenAL loopback device");
    return;
  }
  SoundView v = BusyView();
  std::vector<float> buf(2 * kPerFrame);
  double t = 0;
  int frame = 0;
  for (auto _ : state) {
    Step(v, t, frame++);
    auto start = std::chrono::steady_clock::now();
    audio.Render(buf.data(), kPerFrame);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    audio.Frame(v);
  }
  state.counters["voices"] = audio.Voices();
}
BENCHMARK(AudioMixOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
