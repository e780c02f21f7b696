// What the player does this frame: keys released, and the driving axes that the vehicle
// package reads (from the window, a scenario or the autopilot); and how strongly the window's
// steering counts.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/DriveTape.hpp"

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
  // The player's steering sensitivity (0.2 .. 3; the settings file, the settings panel): the
  // window's keys, pad and on-screen wheel steer this much harder. Scenario and autopilot
  // steering is taken as it is.
  float steeringSensitivity = 1;

  void SetKeysReleased(std::vector<int> keys) { keysReleased_ = std::move(keys); }

  // The driving of one physics step, taken by the physics once per step: the axes above, or the
  // next step of a tape being played. A tape being recorded gets each step's value.
  DriveInput TakeStep() {
    DriveInput d = play_ ? play_->At(played_++) : DriveInput{throttle, steer, brake};
    if (record_) record_->Append(d);
    return d;
  }
  // The tapes are shared, so a scene that goes away mid-run leaves nothing dangling.
  void RecordTo(std::shared_ptr<DriveTape> tape) { record_ = std::move(tape); }  // null stops
  void PlayFrom(std::shared_ptr<const DriveTape> tape) {  // null gives the axes back
    play_ = std::move(tape);
    played_ = 0;
  }
  bool playing() const { return play_ != nullptr; }
  uint64_t stepsPlayed() const { return played_; }

 private:
  std::vector<int> keysReleased_;
  std::shared_ptr<DriveTape> record_;
  std::shared_ptr<const DriveTape> play_;
  uint64_t played_ = 0;
};

}  // namespace bp
