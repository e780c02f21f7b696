/*
 * Builds every clip by formula rather than from recordings. Each maker takes a zeroed buffer of
 * fixed length from Silence, sets or adds samples computed from their index, and shapes them with
 * a gain that changes over time. Makers that need noise create their own generator, so no clip
 * depends on the order in which the others are built. MakeSoundClips pairs the buffers with their
 * names and limits the samples last.
 */
#include "frontend/SoundClips.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Math.hpp"

namespace bp {
namespace {

// A small fixed-seed noise source so the clips are the same every run.
class Noise {
 public:
  // A 32-bit xorshift step; the seed must not be zero, because the state would then stay zero. The
  // low 24 bits divided by 2^23 give [-1, 1): 0 becomes -1 and 0xFFFFFF lands just under 1.
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ & 0xFFFFFF) / 8388608.0f - 1.0f;
  }
  float Uniform() { return (Next() + 1) * 0.5f; }

 private:
  uint32_t state_ = 0x9E3779B9u;
};

std::vector<float> Silence(float seconds) {
  return std::vector<float>(static_cast<size_t>(seconds * kSampleRate), 0.0f);
}

float Sine(float hz, size_t i) {
  return std::sin(2 * kPi * hz * static_cast<float>(i) / kSampleRate);
}

std::vector<float> Click() {
  auto s = Silence(0.05f);
  Noise n;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // The decay reaches exp(-4.5), about 0.01, at the end of the 0.05 s, so the click does not
    // stop with an audible step.
    s[i] = (Sine(1800, i) * 0.6f + n.Next() * 0.4f) * std::exp(-t * 90) * 0.8f;
  }
  return s;
}

std::vector<float> Coin() {
  auto s = Silence(0.45f);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float hz = t < 0.08f ? 988 : 1319;
    float env = t < 0.08f ? 1.0f : std::exp(-(t - 0.08f) * 9);
    // A soft square: a sine with its third harmonic.
    s[i] = (Sine(hz, i) + Sine(hz * 3, i) * 0.25f) * env * 0.45f;
  }
  return s;
}

// Bursts of noise with a falling whistle before some of them.
std::vector<float> Fireworks() {
  auto s = Silence(3.5f);
  Noise n;
  for (int burst = 0; burst < 6; ++burst) {
    // Bursts start half a second apart plus up to 0.2 s of jitter. They overlap, so samples are
    // added, and the last bang runs past the buffer, hence the bounds checks in both loops.
    size_t start = static_cast<size_t>((0.2f + burst * 0.5f + n.Uniform() * 0.2f) * kSampleRate);
    float pitch = 900 + n.Uniform() * 700;
    size_t whistle = kSampleRate / 3;
    for (size_t i = 0; i < whistle && start + i < s.size(); ++i) {
      float t = static_cast<float>(i) / whistle;
      s[start + i] += Sine(pitch * (1.3f - 0.5f * t), i) * 0.12f * t;
    }
    size_t bang = start + whistle;
    float low = 0;
    for (size_t i = 0; bang + i < s.size() && i < static_cast<size_t>(kSampleRate * 1.2f); ++i) {
      float t = static_cast<float>(i) / kSampleRate;
      // A one-pole low-pass: moving only 12% towards each new noise value keeps the deep part.
      low += (n.Next() - low) * 0.12f;  // rumble
      float crackle = n.Uniform() > 0.995f ? n.Next() * 0.8f : 0.0f;
      s[bang + i] += (low * 2.2f * std::exp(-t * 6) + crackle * std::exp(-t * 2.5f)) * 0.6f;
    }
  }
  return s;
}

// Many short hand claps at random times, swelling and fading.
std::vector<float> Applause() {
  auto s = Silence(3.5f);
  Noise n;
  float length = static_cast<float>(s.size());
  for (int clap = 0; clap < 420; ++clap) {
    // Leaves 2000 samples at the end, so a clap of 1200 always fits.
    size_t start = static_cast<size_t>(n.Uniform() * (length - 2000));
    float t0 = start / length;
    // Rises over the first fifth of the clip and falls over the last third.
    float swell = std::min(1.0f, t0 * 5) * std::min(1.0f, (1 - t0) * 3);
    float gain = (0.25f + n.Uniform() * 0.2f) * swell;
    float band = 0;
    for (size_t i = 0; i < 1200 && start + i < s.size(); ++i) {
      band += (n.Next() - band) * 0.5f;
      s[start + i] += band * gain * std::exp(-static_cast<float>(i) / 180);
    }
  }
  return s;
}

std::vector<float> Beeper() {
  auto s = Silence(1.0f);
  for (size_t i = 0; i < s.size() / 2; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // Ramps of 5 ms at both ends of the tone avoid clicks; the second half of the clip stays
    // silent.
    float edge = std::min({1.0f, t * 200, (0.5f - t) * 200});
    s[i] = Sine(1100, i) * 0.35f * edge;
  }
  return s;
}

// 45, 90 and 135 Hz all complete whole cycles in one second, so the end meets the start when the
// clip is repeated.
std::vector<float> EngineIdle() {
  auto s = Silence(1.0f);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = (Sine(45, i) + Sine(90, i) * 0.5f + Sine(135, i) * 0.25f) * 0.25f;
  return s;
}

}  // namespace

std::vector<SoundClip> MakeSoundClips() {
  std::vector<SoundClip> clips = {{"click", Click()},         {"coin", Coin()},
                                  {"fireworks", Fireworks()}, {"applause", Applause()},
                                  {"beeper", Beeper()},       {"engine", EngineIdle()}};
  // Overlapping bursts and claps can add up beyond full scale.
  for (SoundClip& c : clips)
    for (float& v : c.samples) v = std::clamp(v, -1.0f, 1.0f);
  return clips;
}

}  // namespace bp
