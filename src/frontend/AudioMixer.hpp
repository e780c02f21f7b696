// Sound through SDL2 audio: one-shot clips by name, an engine loop whose pitch follows the
// speed, and the reversing beeper, all under the global volume. Without a sound device it
// stays silent after one warning line.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/RenderView.hpp"
#include "frontend/SoundClips.hpp"

namespace bp {

class Log;

class AudioMixer {
 public:
  bool Open(Log& log);                 // after SDL_Init; false means silent
  void Frame(const RenderView& view);  // start the frame's clips, follow volume and engine
  void Close();
  bool Silent() const { return device_ == 0; }
  ~AudioMixer() { Close(); }

 private:
  struct Voice {
    int clip;
    size_t position;
    float gain;
  };
  static void Callback(void* self, uint8_t* stream, int bytes);
  void Mix(float* out, int frames);

  Log* log_ = nullptr;
  uint32_t device_ = 0;
  std::vector<SoundClip> clips_;
  std::set<std::string> warned_;
  // Shared with the audio thread; guarded by SDL_LockAudioDevice.
  std::vector<Voice> voices_;
  float volume_ = 1;
  EngineSound engine_;
  // Audio thread only.
  double enginePhase_ = 0, beepPhase_ = 0;
  float engineHz_ = 40, engineGain_ = 0, rumble_ = 0;
  size_t beepClock_ = 0;
  uint32_t noise_ = 12345;
};

}  // namespace bp
