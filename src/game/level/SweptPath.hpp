// The ground a vehicle sweeps at its present steering angle, like a truck driver's swept-path
// template: the path of the outer front corner (the widest swing) and of the inner rear wheel
// (the tightest cut), a few metres ahead, forwards or in reverse. Plain geometry of a vehicle
// whose rear axle rolls without slip: it turns about a point on the rear axle's line, at
// wheelbase / tan(steering angle) from the axle's middle. An articulated vehicle's rear section
// trails from its hinge, and the path of its inner wheel is drawn too.
#pragma once

#include <vector>

#include "engine/Math.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

struct SweptPath {
  std::vector<Vec3> outerFront;  // in the vehicle's frame (X right, Z forward), on the road
  std::vector<Vec3> innerRear;
  std::vector<Vec3> rearInner;   // an articulated vehicle's rear section: its inner wheel
  bool straight = false;         // no steering: two straight lines along the sides
  Vec3 centre;                   // the turning centre, when turning
  float innerRearRadius = 0;     // metres from the centre to the inner rear wheel
  float outerFrontRadius = 0;    // metres from the centre to the outer front corner
  float rearInnerRadius = 0;     // the rear section's inner wheel once it has settled in the turn

  // `steerDegrees` right positive; `distance` metres travelled by the rear axle's middle;
  // `articulationDegrees` how the rear section is turned now, its tail right positive.
  static SweptPath Compute(const VehicleSettings& s, float steerDegrees, bool reverse,
                           float distance, float articulationDegrees = 0, int points = 24);
};

}  // namespace bp
