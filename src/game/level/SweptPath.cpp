#include "game/level/SweptPath.hpp"

#include <cmath>

namespace bp {

namespace {
constexpr float kStraightDegrees = 0.5f;  // below this the path is drawn straight
}

SweptPath SweptPath::Compute(const VehicleSettings& s, float steerDegrees, bool reverse,
                             float distance, int points) {
  SweptPath p;
  points = std::max(points, 2);
  const float dir = reverse ? -1.0f : 1.0f;
  const float hx = s.halfExtents.x, hz = s.halfExtents.z, rearAxle = -s.wheelbase / 2;
  if (std::fabs(steerDegrees) < kStraightDegrees) {
    p.straight = true;
    // The two sides of the body, from its leading end.
    const float from = reverse ? -hz : hz;
    for (int i = 0; i < points; ++i) {
      float z = from + dir * distance * float(i) / float(points - 1);
      p.outerFront.push_back({-hx, 0, z});
      p.innerRear.push_back({hx, 0, z});
    }
    return p;
  }
  const float side = steerDegrees > 0 ? 1.0f : -1.0f;  // towards the turn: +1 right
  const float radius = s.wheelbase / std::tan(std::fabs(steerDegrees) * kDegToRad);
  p.centre = {side * radius, 0, rearAxle};
  const Vec3 inner{side * s.track / 2, 0, rearAxle};
  const Vec3 outer{-side * hx, 0, hz};
  p.innerRearRadius = Distance(inner, p.centre);
  p.outerFrontRadius = Distance(outer, p.centre);
  // Driving forwards while turning right turns the heading right (a positive turn about Y).
  const float sweep = side * dir * distance / radius;
  for (int i = 0; i < points; ++i) {
    Quat turn = Quat::AxisAngle({0, 1, 0}, sweep * float(i) / float(points - 1));
    p.outerFront.push_back(p.centre + turn.Rotate(outer - p.centre));
    p.innerRear.push_back(p.centre + turn.Rotate(inner - p.centre));
  }
  return p;
}

}  // namespace bp
