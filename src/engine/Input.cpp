/*
 * Turns held keys into driving values, with steering that glides towards its target from call to
 * call.
 */
#include "engine/Input.hpp"

#include "engine/Keys.hpp"

namespace bp {

namespace {

bool AnyHeld(const std::vector<std::string>& held, const std::vector<std::string>& bound) {
  for (auto& h : held)
    for (auto& b : bound)
      if (KeyNamesMatch(h, b)) return true;
  return false;
}

}  // namespace

KeyDriving Input::DriveFromKeys(const std::vector<std::string>& held, float dt) {
  KeyDriving out;
  if (AnyHeld(held, keys.throttle)) out.throttle += 1;
  if (AnyHeld(held, keys.reverse)) out.throttle -= 1;
  if (AnyHeld(held, keys.brake)) out.brake = 1;
  out.horn = AnyHeld(held, keys.horn);
  float digital = 0;
  if (AnyHeld(held, keys.steerLeft)) digital -= 1;
  if (AnyHeld(held, keys.steerRight)) digital += 1;
  // Changing sides drops the old lock at once, so the wheel starts from the centre.
  if (digital * keySteer_ < 0) keySteer_ = 0;
  float rate = digital == 0 ? 6.0f : 3.0f;
  // At 60 calls a second steering gains 0.05 a call, full after 20, and returns in 10.
  keySteer_ += std::clamp(digital - keySteer_, -rate * dt, rate * dt);
  out.steer = keySteer_ * std::clamp(steeringSensitivity, 0.2f, 3.0f);
  return out;
}

}  // namespace bp
