// The global time scale and game time. Scaled time stands still while the scale is 0;
// unscaled time always runs.
#pragma once

#include <cstdint>

namespace bp {

class GameClock {
 public:
  float timeScale = 1;              // 1 running, 0 frozen; scripts set it

  double time() const { return time_; }                  // elapsed scaled seconds
  float deltaTime() const { return deltaTime_; }         // scaled duration of this frame
  double unscaledTime() const { return unscaledTime_; }  // elapsed real seconds
  float unscaledDeltaTime() const { return unscaledDelta_; }
  uint64_t frameCount() const { return frame_; }

  // Starts a frame of dt real seconds: the host calls this once per frame.
  void BeginFrame(float dt) {
    ++frame_;
    unscaledDelta_ = dt;
    unscaledTime_ += dt;
    deltaTime_ = dt * (timeScale > 0 ? timeScale : 0);
    time_ += deltaTime_;
  }

 private:
  double time_ = 0, unscaledTime_ = 0;
  float deltaTime_ = 0, unscaledDelta_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace bp
