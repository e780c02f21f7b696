// Tuning of one heavy vehicle on raycast wheels, with named presets. Defaults are a 12 t city bus.
// Lengths in metres, masses in kg, forces in newtons, angles in degrees, speeds in km/h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.hpp"

namespace bp {

struct VehicleSettings {
  static constexpr float kJointGap = 0.3f;  // between the hinge and the rear section's box

  // Body
  float mass = 12000;                     // whole vehicle
  Vec3 halfExtents{1.275f, 1.45f, 6.0f};  // chassis box: half width, half height, half length
  float groundClearance = 0.35f;          // box bottom above the road at ride height
  float centerOfMassHeight = 1.1f;        // above the road at ride height
  // Wheels (four: front pair steers, rear pair drives)
  float wheelbase = 6.0f;  // front to rear axle, centred on the chassis
  float track = 2.1f;      // left to right wheel centres
  float wheelRadius = 0.5f;
  float wheelWidth = 0.35f;  // for drawing only
  // Suspension (Bullet style: stiffness and damping per kg of chassis)
  float suspensionStiffness = 18.0f;  // spring rate / mass, 1/s^2 per wheel
  float suspensionDamping = 2.6f;     // damping / mass while compressing, 1/s
  float suspensionRelaxation = 3.4f;  // damping / mass while extending, 1/s
  float suspensionRestLength = 0.3f;  // spring length with no load
  float suspensionTravel = 0.25f;     // how far a wheel may move from rest either way
  float frictionSlip = 1.2f;          // tyre grip: impulse limit per unit of wheel load
  float rollInfluence = 0.1f;         // 0 keeps the body flat in turns, 1 is fully physical
  // Driving
  float steeringLock = 36.0f;       // front wheel angle at full steer
  float steerSpeed = 36.0f;         // how fast the wheels turn towards the input, deg/s
  float steerReturnSpeed = 50.0f;   // how fast they come back with no input, deg/s
  float engineForce = 15000.0f;     // driving force at the rear wheels from rest
  float brakeForce = 60000.0f;      // full braking force over all wheels
  float rollingResistance = 0.015f; // the tyres' drag as a fraction of the weight
  float engineBraking = 0.06f;      // off the throttle in gear: the engine's drag, same terms
  float topSpeed = 70.0f;           // km/h forwards
  float reverseTopSpeed = 15.0f;    // km/h backwards
  // Articulation: a rear section on a hinge about the vertical axis behind the rear axle, with
  // an axle of its own that only rolls and brakes (an articulated bus). The front section is
  // the body above; no rear section while rearLength is 0. Distances run back from the
  // midpoint of the front section's two axles.
  float bodyOffset = 0;         // the chassis box's centre ahead of that midpoint
  float hitch = 0;              // the hinge behind it
  float rearLength = 0;         // the rear section's box, starting a joint gap behind the hinge
  float rearAxle = 0;           // the rear section's axle behind the hinge
  float rearMass = 0;           // the rear section's own mass
  float maxArticulation = 50;   // degrees the rear section may swing either way

  bool Articulated() const { return rearLength > 0; }
  float Length() const;         // bumper to bumper, m
  float TurningCircle() const;  // kerb-to-kerb diameter at full lock, m (outer front tyre)

  static std::optional<VehicleSettings> FromPreset(std::string_view name);  // nullopt if unknown
  static std::vector<std::string> PresetNames();                            // in a fixed order
  static std::string Validate(const VehicleSettings& s);  // why `s` cannot drive; empty if it can
};

}  // namespace bp
