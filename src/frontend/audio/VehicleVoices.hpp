// The driven vehicle's sounds, worked out each frame from what it is doing: the engine's
// layered loops cross-faded by engine speed and load, gear changes, the air brakes' hiss on
// release, the parking brake, the reversing beeper, the indicators in a tight turn, the horn,
// and the tyres scrubbing on full lock or squealing in a slide. No audio calls: the engine
// plays what this asks for.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SoundView.hpp"
#include "frontend/audio/Drivetrain.hpp"

namespace bp {

class VehicleVoices {
 public:
  struct Loop {
    uint64_t key;       // the same for one voice every frame
    const char* clip;
    float gain, pitch;
    Vec3 position;
  };
  struct Shot {
    const char* clip;
    float gain, pitch;
    Vec3 position;
  };

  // One frame of `dt` seconds. Without a vehicle everything stops and the state starts afresh.
  void Update(const DrivenVehicle& v, float dt);
  const std::vector<Loop>& Loops() const { return loops_; }  // what should sound now
  std::vector<Shot> TakeShots();                              // started since the last call
  const Drivetrain& Drive() const { return drive_; }

  // The engine's loops by the engine speed each was made at: their weights for an rpm and load.
  struct Layer {
    const char* clip;
    float rpm;
    int load;  // 0 idle, 1 pulling, -1 overrun
  };
  static const std::vector<Layer>& Layers();
  static void LayerGains(float rpm, float load, std::vector<float>& gains);  // one per layer

 private:
  void Engine(const DrivenVehicle& v);
  void Brakes(const DrivenVehicle& v, float dt);
  void Signals(const DrivenVehicle& v, float dt);
  void Tyres(const DrivenVehicle& v, float dt);

  Drivetrain drive_;
  std::vector<Loop> loops_;
  std::vector<Shot> shots_;
  std::vector<float> gains_;
  bool present_ = false;
  bool reverse_ = false;
  float braking_ = 0;          // seconds the brakes have been held
  float standing_ = 0;         // seconds stood still with no pedal
  bool parked_ = true;         // parking brake on: a vehicle appears with it on
  bool indicating_ = false;
  float indicatorOn_ = 0;      // seconds the indicator has been flashing
  Vec3 lastPosition_;
  float lateral_ = 0;          // m/s sideways, smoothed
  float sinceGear_ = 10;       // seconds since the last gear clunk
};

}  // namespace bp
