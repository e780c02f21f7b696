#include "game/level/SweptPath.hpp"

#include <cmath>

namespace bp {

namespace {
constexpr float kStraightDegrees = 0.5f;  // below this the path is drawn straight
constexpr int kSubsteps = 8;              // steps of the rear section's pull between points

// The right-hand side of a heading on the ground.
Vec3 RightOf(Vec3 forward) { return Normalize(Vec3{forward.z, 0, -forward.x}); }
}  // namespace

SweptPath SweptPath::Compute(const VehicleSettings& s, float steerDegrees, bool reverse,
                             float distance, float articulationDegrees, int points) {
  SweptPath p;
  points = std::max(points, 2);
  const float dir = reverse ? -1.0f : 1.0f;
  const float hx = s.halfExtents.x, front = s.bodyOffset + s.halfExtents.z;
  const float rearAxle = -s.wheelbase / 2;
  p.straight = std::fabs(steerDegrees) < kStraightDegrees;
  const float side = p.straight ? (articulationDegrees > 0 ? -1.0f : 1.0f)
                                : (steerDegrees > 0 ? 1.0f : -1.0f);  // towards the turn: +1 right
  const float radius = p.straight ? 0 : s.wheelbase / std::tan(std::fabs(steerDegrees) * kDegToRad);

  // Where a point of the front section is after the rear axle's middle has gone `d` metres.
  auto move = [&](Vec3 point, float d) {
    if (p.straight) return point + Vec3{0, 0, dir * d};
    Quat turn = Quat::AxisAngle({0, 1, 0}, side * dir * d / radius);
    return p.centre + turn.Rotate(point - p.centre);
  };
  Vec3 outer, inner;
  if (p.straight) {
    // The two sides of the body, from its leading end.
    float lead = reverse ? s.bodyOffset - s.halfExtents.z : front;
    outer = {-hx, 0, lead};
    inner = {hx, 0, lead};
  } else {
    p.centre = {side * radius, 0, rearAxle};
    inner = {side * s.track / 2, 0, rearAxle};
    outer = {-side * hx, 0, front};
    p.innerRearRadius = Distance(inner, p.centre);
    p.outerFrontRadius = Distance(outer, p.centre);
  }
  for (int i = 0; i < points; ++i) {
    float d = distance * float(i) / float(points - 1);
    p.outerFront.push_back(move(outer, d));
    p.innerRear.push_back(move(inner, d));
  }
  if (!s.Articulated()) return p;

  // The rear section trails from its hinge: its axle's middle keeps its distance from the hinge
  // and moves only along the section's own line, so it cuts inside the front section's path.
  const Vec3 hinge{0, 0, -s.hitch};
  const Vec3 back = Quat::AxisAngle({0, 1, 0}, -articulationDegrees * kDegToRad).Rotate({0, 0, -1});
  Vec3 axle = hinge + back * s.rearAxle;
  auto wheel = [&](Vec3 h, Vec3 a) { return a + RightOf(h - a) * (side * s.track / 2); };
  p.rearInner.push_back(wheel(hinge, axle));
  const int steps = (points - 1) * kSubsteps;
  for (int k = 1; k <= steps; ++k) {
    Vec3 h = move(hinge, distance * float(k) / float(steps));
    axle = h + Normalize(axle - h) * s.rearAxle;
    if (k % kSubsteps == 0) p.rearInner.push_back(wheel(h, axle));
  }
  if (!p.straight) {
    // Turning for good, the rear axle settles on a circle about the same centre.
    float hingeRadius = Distance(hinge, p.centre);
    p.rearInnerRadius = std::sqrt(std::max(0.0f, hingeRadius * hingeRadius - s.rearAxle * s.rearAxle)) -
                        s.track / 2;
  }
  return p;
}

}  // namespace bp
