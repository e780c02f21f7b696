#include "engine/physics/VehicleSettings.hpp"

#include <cmath>
#include <utility>

namespace bp {

namespace {

// Heavy vehicles, 11-16 t: slow to get going, a turning circle of 20-25 m at the outer front
// wheel, brakes strong enough to stop within half a metre from walking pace.
std::vector<std::pair<std::string, VehicleSettings>> MakePresets() {
  std::vector<std::pair<std::string, VehicleSettings>> list;

  VehicleSettings city;  // the defaults: a 12 m low-floor city bus
  list.emplace_back("CityBus", city);

  // Fast on the straight: a strong engine and a high top speed.
  VehicleSettings coach = city;
  coach.mass = 14000;
  coach.halfExtents = {1.275f, 1.75f, 6.25f};
  coach.groundClearance = 0.4f;
  coach.centerOfMassHeight = 1.3f;
  coach.wheelbase = 6.6f;
  coach.wheelRadius = 0.52f;
  coach.steeringLock = 38.0f;
  coach.engineForce = 19000;
  coach.brakeForce = 70000;
  coach.topSpeed = 100;
  coach.engineBraking = 0.04f;
  list.emplace_back("Coach", coach);

  // Nimble: light, quick steering, a tight lock.
  VehicleSettings school = city;
  school.mass = 11000;
  school.halfExtents = {1.25f, 1.5f, 5.5f};
  school.groundClearance = 0.4f;
  school.wheelbase = 5.8f;
  school.steeringLock = 38.0f;
  school.steerSpeed = 46;
  school.steerReturnSpeed = 60;
  school.engineForce = 14500;
  school.brakeForce = 55000;
  school.topSpeed = 80;
  list.emplace_back("SchoolBus", school);

  // Top-heavy: a high centre of mass, soft in roll, less grip to lean on in a corner.
  VehicleSettings decker = city;
  decker.mass = 16000;
  decker.halfExtents = {1.275f, 2.15f, 5.6f};
  decker.centerOfMassHeight = 1.7f;
  decker.wheelbase = 5.9f;
  decker.suspensionStiffness = 22.0f;
  decker.suspensionDamping = 3.0f;
  decker.suspensionRelaxation = 3.8f;
  decker.rollInfluence = 0.2f;
  decker.frictionSlip = 1.05f;
  decker.steeringLock = 36.0f;
  decker.engineForce = 19000;
  decker.brakeForce = 80000;
  decker.topSpeed = 65;
  list.emplace_back("DoubleDecker", decker);

  // Heavy: slow to pull away and to stop.
  VehicleSettings truck = city;
  truck.mass = 17000;
  truck.halfExtents = {1.25f, 1.6f, 4.8f};
  truck.groundClearance = 0.45f;
  truck.centerOfMassHeight = 1.25f;
  truck.wheelbase = 5.0f;
  truck.track = 2.05f;
  truck.wheelRadius = 0.53f;
  truck.steeringLock = 33.0f;
  truck.engineForce = 18000;
  truck.brakeForce = 75000;
  truck.topSpeed = 90;
  list.emplace_back("Truck", truck);

  // An 18 m articulated city bus: the front section on a steered and a driven axle, the rear
  // section on a hinge behind the driven axle, trailing on an axle of its own.
  VehicleSettings artic = city;
  artic.mass = 10500;
  artic.halfExtents = {1.275f, 1.45f, 5.2f};
  artic.bodyOffset = 0.45f;
  artic.wheelbase = 5.9f;
  artic.hitch = 4.65f;
  artic.rearLength = 7.4f;
  artic.rearAxle = 5.7f;
  artic.rearMass = 7000;
  artic.maxArticulation = 50;
  artic.steeringLock = 33.5f;
  artic.engineForce = 21000;
  artic.brakeForce = 90000;
  artic.topSpeed = 70;
  list.emplace_back("ArticulatedBus", artic);
  return list;
}

const std::vector<std::pair<std::string, VehicleSettings>>& Presets() {
  static const auto presets = MakePresets();
  return presets;
}

bool Positive(float f) {
  return std::isfinite(f) && f > 0;
}
bool NonNegative(float f) {
  return std::isfinite(f) && f >= 0;
}

}  // namespace

float VehicleSettings::Length() const {
  float front = bodyOffset + halfExtents.z;
  float back = Articulated() ? hitch + kJointGap + rearLength : halfExtents.z - bodyOffset;
  return front + back;
}

float VehicleSettings::TurningCircle() const {
  // The rear axle's centre line meets the steered outer wheel's at the turning centre.
  float inner = wheelbase / std::tan(steeringLock * kDegToRad);
  float outer = std::hypot(inner + track / 2, wheelbase);
  return 2 * (outer + wheelWidth / 2);
}

std::optional<VehicleSettings> VehicleSettings::FromPreset(std::string_view name) {
  for (const auto& [n, s] : Presets())
    if (n == name) return s;
  return std::nullopt;
}

std::vector<std::string> VehicleSettings::PresetNames() {
  std::vector<std::string> names;
  for (const auto& p : Presets()) names.push_back(p.first);
  return names;
}

std::string VehicleSettings::Validate(const VehicleSettings& s) {
  struct Check {
    bool ok;
    const char* what;
  };
  const Check checks[] = {
      {Positive(s.mass), "mass must be above 0"},
      {Positive(s.halfExtents.x) && Positive(s.halfExtents.y) && Positive(s.halfExtents.z),
       "halfExtents must be above 0"},
      {NonNegative(s.groundClearance), "groundClearance must be 0 or more"},
      {Positive(s.centerOfMassHeight), "centerOfMassHeight must be above 0"},
      {Positive(s.wheelbase), "wheelbase must be above 0"},
      {Positive(s.track), "track must be above 0"},
      {Positive(s.wheelRadius), "wheelRadius must be above 0"},
      {NonNegative(s.wheelWidth), "wheelWidth must be 0 or more"},
      {Positive(s.suspensionStiffness), "suspensionStiffness must be above 0"},
      {NonNegative(s.suspensionDamping), "suspensionDamping must be 0 or more"},
      {NonNegative(s.suspensionRelaxation), "suspensionRelaxation must be 0 or more"},
      {Positive(s.suspensionRestLength), "suspensionRestLength must be above 0"},
      {Positive(s.suspensionTravel), "suspensionTravel must be above 0"},
      {Positive(s.frictionSlip), "frictionSlip must be above 0"},
      {NonNegative(s.rollInfluence), "rollInfluence must be 0 or more"},
      {Positive(s.steeringLock) && s.steeringLock < 80, "steeringLock must be within 0-80"},
      {Positive(s.steerSpeed), "steerSpeed must be above 0"},
      {Positive(s.steerReturnSpeed), "steerReturnSpeed must be above 0"},
      {NonNegative(s.engineForce), "engineForce must be 0 or more"},
      {NonNegative(s.brakeForce), "brakeForce must be 0 or more"},
      {NonNegative(s.rollingResistance), "rollingResistance must be 0 or more"},
      {NonNegative(s.engineBraking), "engineBraking must be 0 or more"},
      {Positive(s.topSpeed), "topSpeed must be above 0"},
      {Positive(s.reverseTopSpeed), "reverseTopSpeed must be above 0"},
      {std::isfinite(s.bodyOffset), "bodyOffset must be a number"},
      {NonNegative(s.rearLength), "rearLength must be 0 or more"},
      {!s.Articulated() || s.hitch > s.wheelbase / 2, "hitch must lie behind the rear axle"},
      {!s.Articulated() || (Positive(s.rearAxle) && s.rearAxle < kJointGap + s.rearLength),
       "rearAxle must lie under the rear section"},
      {!s.Articulated() || Positive(s.rearMass), "rearMass must be above 0"},
      {!s.Articulated() || (Positive(s.maxArticulation) && s.maxArticulation < 90),
       "maxArticulation must be within 0-90"},
  };
  for (const Check& c : checks)
    if (!c.ok) return c.what;
  return "";
}

}  // namespace bp
