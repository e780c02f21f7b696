// What the player does this frame: keys released, and the driving axes that the vehicle
// package reads (from the window, a scenario or the autopilot).
#pragma once

#include <algorithm>
#include <vector>

namespace bp {

class Input {
 public:
  bool GetKeyUp(int key) const {  // released this frame (key codes of Keys.hpp)
    return std::find(keysReleased_.begin(), keysReleased_.end(), key) != keysReleased_.end();
  }
  float throttle = 0;  // -1..1, negative reverses
  float steer = 0;     // -1 left .. 1 right
  float brake = 0;     // 0..1
  bool horn = false;   // the horn key or button is held

  void SetKeysReleased(std::vector<int> keys) { keysReleased_ = std::move(keys); }

 private:
  std::vector<int> keysReleased_;
};

}  // namespace bp
