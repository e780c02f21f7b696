/*
 * Mixes game sound on SDL's audio thread from state that the game thread hands over once a frame.
 * Frame turns sound events into voices, then stores them with the volume and engine state under
 * the device lock. SDL calls Callback, which passes the buffer to Mix to sum voices, engine and
 * beeper. The clip list is filled before playback starts and not changed afterwards, so both
 * threads read it without the lock.
 */
#include "frontend/AudioMixer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"

namespace bp {

namespace {
constexpr size_t kMaxVoices = 32;
}

bool AudioMixer::Open(Log& log) {
  log_ = &log;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.Warning(std::string("No sound device, running silent: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioMixer::Callback;
  want.userdata = this;
  // With 0 allowed changes SDL converts to the device's own format, so Mix can count on mono
  // floats at kSampleRate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    log.Warning(std::string("No sound device, running silent: ") + SDL_GetError());
    // Undone here because Close returns early while device_ is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  clips_ = MakeSoundClips();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioMixer::Close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
}

void AudioMixer::Frame(const RenderView& view) {
  if (!device_) return;
  std::vector<Voice> started;
  for (const SoundEvent& e : view.sounds) {
    auto it = std::find_if(clips_.begin(), clips_.end(),
                           [&](const SoundClip& c) { return c.name == e.clip; });
    if (it == clips_.end()) {
      // The set's insert succeeds once per name, so a missing clip asked for every frame logs one
      // line.
      if (warned_.insert(e.clip).second) log_->Warning("Sound: no clip named \"" + e.clip + "\"");
      continue;
    }
    started.push_back({static_cast<int>(it - clips_.begin()), 0, std::clamp(e.volume, 0.0f, 1.0f)});
  }
  SDL_LockAudioDevice(device_);
  // At the limit the new voices are dropped and those already playing go on.
  for (const Voice& v : started)
    if (voices_.size() < kMaxVoices) voices_.push_back(v);
  volume_ = std::clamp(view.volume, 0.0f, 1.0f);
  engine_ = view.engine;
  SDL_UnlockAudioDevice(device_);
}

void AudioMixer::Callback(void* self, uint8_t* stream, int bytes) {
  static_cast<AudioMixer*>(self)->Mix(reinterpret_cast<float*>(stream),
                                      bytes / static_cast<int>(sizeof(float)));
}

void AudioMixer::Mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = clips_[v.clip].samples;
    // Finished voices are erased after each block, so position stays within the clip and this
    // subtraction cannot wrap.
    size_t n = std::min(static_cast<size_t>(frames), s.size() - v.position);
    for (size_t i = 0; i < n; ++i) out[i] += s[v.position + i] * v.gain;
    v.position += n;
  }
  std::erase_if(voices_,
                [&](const Voice& v) { return v.position >= clips_[v.clip].samples.size(); });

  // Engine: a few harmonics of the firing frequency plus a little rumble; the pitch glides.
  float speed = std::min(std::fabs(engine_.speedKmh), 90.0f);
  // At 50 km/h this gives 38 + 70 = 108 Hz; the speed cap of 90 holds it at 164 Hz.
  float targetHz = 38 + speed * 1.4f;
  float targetGain = engine_.running ? 0.16f + speed * 0.0012f : 0.0f;
  const float dt = 1.0f / kSampleRate;
  for (int i = 0; i < frames; ++i) {
    engineHz_ += (targetHz - engineHz_) * 0.0004f;
    engineGain_ += (targetGain - engineGain_) * 0.0006f;
    if (engineGain_ > 1e-4f) {
      enginePhase_ += engineHz_ * dt;
      if (enginePhase_ > 1) enginePhase_ -= 1;
      float p = static_cast<float>(enginePhase_) * 2 * kPi;
      noise_ = noise_ * 1664525u + 1013904223u;
      // The top 24 bits divided by 2^23, less 1, give noise from -1 to just under 1; the 0.05 step
      // smooths it.
      rumble_ += ((static_cast<float>(noise_ >> 8) / 8388608.0f - 1) - rumble_) * 0.05f;
      out[i] += (std::sin(p) + 0.5f * std::sin(2 * p) + 0.3f * std::sin(3 * p) + rumble_ * 0.6f) *
                engineGain_;
    }
    // Reversing beeper: half a second on, half a second off.
    if (engine_.running && engine_.reverse) {
      bool on = (beepClock_ % kSampleRate) < kSampleRate / 2;
      ++beepClock_;
      beepPhase_ += 1100.0 * dt;
      if (beepPhase_ > 1) beepPhase_ -= 1;
      if (on) out[i] += std::sin(static_cast<float>(beepPhase_) * 2 * kPi) * 0.25f;
    } else {
      // Starts the next reversing with a full beep.
      beepClock_ = 0;
    }
    out[i] = std::clamp(out[i] * volume_, -1.0f, 1.0f);
  }
}

}  // namespace bp
