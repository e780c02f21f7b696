// The vehicle package's components: a drivable vehicle and the on-screen driving controls.
// The physics bridge drives Vehicle through the physics world; scripts only place it, show
// or hide it, and switch the control scheme.
#pragma once

#include <string>
#include <vector>

#include "engine/Components.hpp"

namespace bp {

class DrivableVehicle final : public ComponentOf<Component::Kind::DrivableVehicle> {
 public:
  std::string preset = "CityBus";   // a named heavy-vehicle preset
  bool playerControlled = true;     // takes the player's throttle, steering and brake

  // Updated by the physics each step, for the HUD, the sound and scenarios.
  float speedKmh = 0;               // signed: negative while reversing
  bool reverseGear = false;
  bool braking = false;             // the driver is braking (the brake lamps light)
  float steerAngle = 0;             // degrees at the front wheels
  float articulation = 0;           // degrees the rear section is turned, its tail right +
  struct WheelPose {
    Vec3 position;
    Quat rotation;
    float radius = 0.5f;
    float width = 0.3f;
  };
  std::vector<WheelPose> wheels;
};

// A point of a level's autopilot path: the path is the children of an object named "Path",
// in order. Without this component a point is driven forwards at the default speed (an object
// tagged "Reverse" is driven backwards).
class Waypoint final : public ComponentOf<Component::Kind::Waypoint> {
 public:
  float speed = 12;                 // km/h to aim for on the way to this point
  bool reverse = false;             // reach it backwards
};

class DrivingControls final : public ComponentOf<Component::Kind::DrivingControls> {
 public:
  int scheme() const { return scheme_; }
  // 2 = steering wheel with pedals, 0 = left/right buttons with pedals; anything else is 2.
  void SwitchScheme(int number) { scheme_ = (number == 0) ? 0 : 2; }

 private:
  int scheme_ = 2;
};

}  // namespace bp
