// A heavy vehicle on four raycast wheels, driven by throttle, steer and brake with an automatic
// drive/reverse gear. It lives on a PhysicsWorld and is stepped by it; destroy it before the world
// (if the world goes first, the vehicle turns inert).
//
// Pedals. In Drive, throttle > 0 drives and throttle < 0 brakes; in Reverse, throttle < 0 drives
// backwards and throttle > 0 brakes. The brake always brakes and never changes gear. Gear changes
// happen only when (nearly) stopped: Drive -> Reverse on throttle < 0, Reverse -> Drive on
// throttle > 0. Off the pedals the engine brakes and the tyres roll with resistance, so the
// vehicle slows; at a standstill the brakes hold it.
//
// Steering. The wheels turn towards the input at steerSpeed and come back at steerReturnSpeed;
// full lock is there up to 10 km/h and shrinks to a third of it by 60 km/h.
//
// Articulated vehicles (VehicleSettings::Articulated) have a rear section on a hinge behind the
// driven axle. Forwards it trails freely; in Reverse a reversing aid holds the joint at the angle
// that matches the steering, so the vehicle backs along the circles it drives forwards.
//
// Index: making | driving | pose and wheels | switches
#pragma once

#include <cstdint>
#include <memory>

#include "engine/Math.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

class Vehicle {
 public:
  enum class Gear { Drive, Reverse };
  static constexpr float kStoppedKmh = 1.0f;  // below this the vehicle counts as stopped

  // Making: `position` is the road point under the chassis centre; invalid settings fall back
  // to the defaults (check VehicleSettings::Validate first).
  Vehicle(PhysicsWorld& world, const VehicleSettings& settings, Vec3 position, Quat rotation,
          uint64_t userId);
  ~Vehicle();
  Vehicle(const Vehicle&) = delete;
  Vehicle& operator=(const Vehicle&) = delete;

  // Driving
  void SetInput(float throttle, float steer, float brake);  // -1..1, -1..1 (right +), 0..1; held
  Gear CurrentGear() const;
  bool Braking() const;      // the last step braked on the driver's asking (brake, or the pedal
                             // against the gear); not the brakes holding it at a standstill
  float SpeedKmh() const;    // signed: negative while rolling backwards
  float SteerAngle() const;  // degrees the front wheels are turned, right positive

  // Pose and wheels
  BodyId Body() const;    // the chassis body: contacts, kinematic switch, enable
  BodyPose Pose() const;  // the road point under the chassis centre, and the heading
  void SetPoseAtRest(Vec3 position, Quat rotation);  // teleports: no motion, springs at rest, Drive
  // 4: front left, front right, rear left, rear right; an articulated vehicle adds the rear
  // section's left and right.
  int WheelCount() const;
  BodyPose WheelPose(int i) const;  // world pose of wheel i, spun and steered (X is the axle)
  const VehicleSettings& Settings() const;
  bool Articulated() const;   // has a rear section on a hinge
  BodyPose RearPose() const;  // the road point under the hinge, with the rear section's rotation
  float Articulation() const; // degrees the rear section is turned against the front, tail right +

  // Switches
  void SetKinematic(bool on);  // on: stops dead and stays put; off: drives and falls again
  bool IsKinematic() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bp
