// What the player does this frame: keys released, and the driving axes that the vehicle
// package reads (from the window, a scenario or the autopilot). The keyboard's driving keys
// are mapped here, from the keys held, so the window and a scenario's `key`/`hold` lines
// drive the same way.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace bp {

// Keys that drive, by their SDL names ("Up", "W", "Space", "Left Shift", "Keypad 8").
struct DriveKeys {
  std::vector<std::string> throttle{"Up", "W"};
  std::vector<std::string> reverse{"Down", "S"};  // brakes, then reverses
  std::vector<std::string> steerLeft{"Left", "A"};
  std::vector<std::string> steerRight{"Right", "D"};
  std::vector<std::string> brake{"Space"};
  std::vector<std::string> horn{"G"};  // held: the horn sounds (on a gamepad: Y)
};

// The keyboard's share of one frame's driving.
struct KeyDriving {
  float throttle = 0, steer = 0, brake = 0;
  bool horn = false;
};

class Input {
 public:
  bool GetKeyUp(int key) const {  // released this frame (key codes of Keys.hpp)
    return std::find(keysReleased_.begin(), keysReleased_.end(), key) != keysReleased_.end();
  }
  float throttle = 0;  // -1..1, negative reverses
  float steer = 0;     // -1 left .. 1 right
  float brake = 0;     // 0..1
  bool horn = false;   // the horn key or button is held

  DriveKeys keys;                  // the player's bindings (settings)
  float steeringSensitivity = 1;   // keyboard steer multiplier (0.2 .. 3)

  void SetKeysReleased(std::vector<int> keys) { keysReleased_ = std::move(keys); }
  // The driving keys held now (by SDL name) over dt real seconds: keys steer through a ramp,
  // as a driver turns a wheel, and letting go returns faster.
  KeyDriving DriveFromKeys(const std::vector<std::string>& held, float dt);

 private:
  std::vector<int> keysReleased_;
  float keySteer_ = 0;  // the ramp's position
};

}  // namespace bp
