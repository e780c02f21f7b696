// Runs the audio engine on OpenAL's loopback device at 60 frames a second and keeps what it
// mixed, for tests, the bench and the listening renders.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "engine/Log.hpp"
#include "engine/SoundView.hpp"
#include "frontend/audio/AudioEngine.hpp"

namespace bp {

struct StereoMix {
  static constexpr int kRate = 44100;
  std::vector<float> left, right;

  // Root mean square of a channel from `from` seconds on (both channels when `channel` < 0).
  float Rms(int channel = -1, float from = 0) const {
    size_t start = static_cast<size_t>(from * kRate);
    double sum = 0;
    size_t n = 0;
    for (size_t i = start; i < left.size(); ++i) {
      if (channel <= 0) sum += double(left[i]) * left[i], ++n;
      if (channel != 0) sum += double(right[i]) * right[i], ++n;
    }
    return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
  }

  // The strongest frequency between lo and hi Hz (1 Hz steps) of the mono mix from `from` s.
  float DominantHz(float lo, float hi, float from = 0) const {
    size_t start = static_cast<size_t>(from * kRate);
    std::vector<float> mono;
    for (size_t i = start; i < left.size(); ++i) mono.push_back(0.5f * (left[i] + right[i]));
    float best = lo, bestPower = -1;
    for (float f = lo; f <= hi; f += 1) {
      double re = 0, im = 0, w = 2 * 3.14159265358979 * f / kRate;
      for (size_t i = 0; i < mono.size(); ++i) {
        re += mono[i] * std::cos(w * double(i));
        im += mono[i] * std::sin(w * double(i));
      }
      double p = re * re + im * im;
      if (p > bestPower) bestPower = static_cast<float>(p), best = f;
    }
    return best;
  }
};

class AudioMix {
 public:
  bool Open(Log& log) { return audio_.OpenLoopback(BUSPARKING_BUILD_ASSETS "/sounds", log, StereoMix::kRate); }
  AudioEngine& Engine() { return audio_; }

  // Plays `seconds` of frames; `view`'s shots and impacts sound in the first frame only.
  // `step`, if given, changes the view before each frame (t: seconds into the run).
  StereoMix Run(SoundView view, float seconds, bool covered = false,
                const std::function<void(SoundView&, float t)>& step = nullptr) {
    StereoMix mix;
    const int perFrame = StereoMix::kRate / 60;
    std::vector<float> buf(2 * perFrame);
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int f = 0; f < frames; ++f) {
      time_ += 1.0 / 60;
      view.time = time_;
      if (step) step(view, float(f) / 60);
      audio_.Frame(view, covered);
      view.shots.clear();
      view.impacts.clear();
      audio_.Render(buf.data(), perFrame);
      for (int i = 0; i < perFrame; ++i) {
        mix.left.push_back(buf[2 * i]);
        mix.right.push_back(buf[2 * i + 1]);
      }
    }
    return mix;
  }

 private:
  AudioEngine audio_;
  double time_ = 0;
};

}  // namespace bp
