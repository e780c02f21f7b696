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

// A loopback engine playing the busy frame; Advance moves it on by one frame.
struct BusySound {
  Log log;
  AudioEngine audio;
  SoundView view = BusyView();
  std::vector<float> buf = std::vector<float>(2 * kPerFrame);
  double t = 0;
  int frame = 0;
  bool Open(benchmark::State& state) {
    log.SetEcho(false);
    if (audio.OpenLoopback(BUSPARKING_BUILD_ASSETS "/sounds", log, kRate)) return true;
    state.SkipWithError("no OpenAL loopback device");
    return false;
  }
  void Advance() { Step(view, t, frame++); }
};

// Times one call and reports it as the iteration's time.
template <class F>
void Timed(benchmark::State& state, F&& call) {
  auto start = std::chrono::steady_clock::now();
  call();
  auto end = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(end - start).count());
}

void AudioFrame(benchmark::State& state) {
  BusySound s;
  if (!s.Open(state)) return;
  for (auto _ : state) {
    s.Advance();
    Timed(state, [&] { s.audio.Frame(s.view); });
    s.audio.Render(s.buf.data(), kPerFrame);  // the mixing thread's share, outside the timing
  }
  state.counters["voices"] = s.audio.Voices();
}
BENCHMARK(AudioFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

void AudioMixOneFrame(benchmark::State& state) {
  BusySound s;
  if (!s.Open(state)) return;
  for (auto _ : state) {
    s.Advance();
    Timed(state, [&] { s.audio.Render(s.buf.data(), kPerFrame); });
    s.audio.Frame(s.view);
  }
  state.counters["voices"] = s.audio.Voices();
}
BENCHMARK(AudioMixOneFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bp
