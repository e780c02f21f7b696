// The game's sound, through OpenAL Soft: clips from assets/sounds/ loaded once, a listener at
// the camera shown, clips placed in the world with distance attenuation and Doppler, the
// driven vehicle's voices, impacts by their impulse, and the player's five volumes under the
// global volume. OpenAL Soft mixes on its own thread; Frame only hands it this frame's
// changes. Without a sound device the game runs silent after one warning.
//
//   Open ......... Open (the default device), OpenLoopback (rendered on demand, for tests)
//   Frame ........ Frame (once per presented frame), Render (loopback only)
//   State ........ Silent, Voices, Close
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/SoundView.hpp"
#include "frontend/audio/SoundBank.hpp"
#include "frontend/audio/VehicleVoices.hpp"

namespace bp {

class Log;

class AudioEngine {
 public:
  AudioEngine();
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  bool Open(const std::string& soundsDir, Log& log);  // false: silent (one warning said why)
  // A device that mixes only when Render asks, at `rate` Hz into stereo floats.
  bool OpenLoopback(const std::string& soundsDir, Log& log, int rate = 44100);
  void Close();
  bool Silent() const { return context_ == nullptr; }

  // Hands this frame's sound to the mixer. `covered`: a full-screen ad is up, so every sound
  // holds where it is until the game shows again.
  void Frame(const SoundView& view, bool covered = false);
  void Render(float* stereo, int frames);  // loopback only: the next frames, left/right pairs

  int Voices() const;  // sources sounding now
  const VehicleVoices& Vehicle() const { return vehicle_; }

 private:
  struct Voice {
    unsigned source = 0;
    bool loop = false;
    bool touched = false;  // asked for this frame (loops)
    bool placed = false;   // `last` holds where it was last frame
    Vec3 last;             // world position last frame, for Doppler
  };
  bool Start(Log& log, const std::string& soundsDir);
  Voice* Take();  // a free source, or null when all are sounding
  void Place(Voice& v, bool spatial, Vec3 world, float dt, float reference);
  float GroupGain(SoundBank::Group g) const;
  void Shot(const std::string& clip, float gain, float pitch, bool spatial, Vec3 at,
            float reference);
  void Keep(uint64_t key, const std::string& clip, float gain, float pitch, bool spatial, Vec3 at,
            float dt, float reference);
  void Impact(const SoundImpact& i);
  const SoundBank::Clip* Clip(const std::string& name);
  void Listener(const SoundView& view, float dt);
  void HoldAll(bool hold);

  struct Device;
  std::unique_ptr<Device> device_;
  void* context_ = nullptr;
  Log* log_ = nullptr;
  SoundBank bank_;
  std::vector<Voice> voices_;           // every source, made once
  std::vector<Voice*> shots_;           // one-shots sounding
  std::map<uint64_t, Voice*> loops_;    // loops sounding, by key
  std::set<std::string> warned_;
  VehicleVoices vehicle_;
  SoundView view_;                      // the frame being handed over
  Vec3 listenerPos_, listenerVel_, listenerRight_{1, 0, 0}, listenerUp_{0, 1, 0},
      listenerForward_{0, 0, 1};
  double lastTime_ = -1;
  bool held_ = false;
  bool hasRadius_ = false;  // AL_EXT_SOURCE_RADIUS: sources with a size
};

}  // namespace bp
