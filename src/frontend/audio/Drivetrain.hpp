// A six-speed automatic gearbox as the driver hears it: engine speed from road speed and the
// pedal (through a torque converter that slips when pulling away), the gear, its changes, and
// how hard the engine works. Plain arithmetic, no audio.
#pragma once

namespace bp {

class Drivetrain {
 public:
  static constexpr float kIdleRpm = 600, kMaxRpm = 2300;

  // speedKmh signed; throttle -1..1 as the pedals give it (in reverse, negative drives).
  void Update(float speedKmh, float throttle, bool reverse, float dt);

  float Rpm() const { return rpm_; }
  float Load() const { return load_; }  // 1 pulling hard, 0 idling, -1 overrun
  int Gear() const { return gear_; }    // 1..6, -1 reverse
  bool TakeShift() {                    // a gear change happened since the last call
    bool s = shifted_;
    shifted_ = false;
    return s;
  }

 private:
  float rpm_ = kIdleRpm, load_ = 0;
  int gear_ = 1;
  float shiftLeft_ = 0;  // seconds of the change in progress: the engine is off the drive
  bool shifted_ = false;
};

}  // namespace bp
