#include "frontend/audio/Drivetrain.hpp"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {
// Engine rpm per km/h in each gear (index 0 is reverse), for a bus that tops out near 90 km/h.
constexpr float kRpmPerKmh[7] = {110, 110, 64, 42, 30, 23, 19};
constexpr float kShiftSeconds = 0.35f;
constexpr float kDownshiftRpm = 850;
constexpr float kStallRpm = 800;  // the converter lets the engine rise this much at a standstill
}  // namespace

void Drivetrain::Update(float speedKmh, float throttle, bool reverse, float dt) {
  float speed = std::fabs(speedKmh);
  float drive = reverse ? -throttle : throttle;  // the pedal that drives in this gear
  float pedal = std::clamp(drive, 0.0f, 1.0f);

  int wanted = gear_;
  if (reverse) {
    wanted = -1;
  } else {
    if (wanted < 1) wanted = 1;
    // Shift up earlier on a light pedal, hold the gear longer on a heavy one.
    float upRpm = 1300 + 650 * pedal;
    while (wanted < 6 && kRpmPerKmh[wanted] * speed > upRpm) ++wanted;
    while (wanted > 1 && kRpmPerKmh[wanted] * speed < kDownshiftRpm) --wanted;
  }
  if (wanted != gear_) {
    // Drive to reverse and back is a selector move, not a change under way: no pause in drive.
    if (gear_ > 0 && wanted > 0) shiftLeft_ = kShiftSeconds;
    gear_ = wanted;
    shifted_ = true;
  }
  shiftLeft_ = std::max(0.0f, shiftLeft_ - dt);

  float wheelRpm = kRpmPerKmh[std::max(gear_, 0)] * speed;
  float slip = std::clamp(1 - speed / 14, 0.0f, 1.0f);  // converter locked from ~14 km/h
  float target = std::max(kIdleRpm + pedal * kStallRpm * slip, wheelRpm);
  float targetLoad = pedal > 0.05f ? 0.3f + 0.7f * pedal : (speed > 3 ? -1.0f : 0.0f);
  if (shiftLeft_ > 0) targetLoad = std::min(targetLoad, -0.3f);
  target = std::clamp(target, kIdleRpm, kMaxRpm);

  float k = std::min(1.0f, dt * 7);
  rpm_ += (target - rpm_) * k;
  load_ += (targetLoad - load_) * std::min(1.0f, dt * 10);
}

}  // namespace bp
