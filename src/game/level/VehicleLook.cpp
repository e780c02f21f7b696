/*
 * Capture stores a draw item for each enabled renderer in the vehicle's active hierarchy, placed
 * relative to the vehicle, and DrawAt appends copies of them at another pose. Until Capture has
 * run, DrawAt adds nothing. DrawGroundLine stands apart and builds a polyline from flat boxes.
 */
#include "game/level/VehicleLook.hpp"

#include <cmath>
#include <functional>

#include "engine/RenderViewBuilder.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

namespace {
// Moves back first, then turns back; the conjugate is the inverse only of a unit quaternion.
Mat4 Inverse(const RunRecord::Pose& p) {  // of a pose without scale
  Quat back = p.rotation.Conjugate();
  return Mat4::TRS({}, back, {1, 1, 1}) * Mat4::TRS(-p.position, {}, {1, 1, 1});
}
}  // namespace

void VehicleLook::Capture(const SceneObject& vehicle) {
  parts_.clear();
  const Mat4 toVehicle = Inverse({vehicle.position(), vehicle.rotation()});
  std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
    // An inactive object leaves out its whole subtree.
    if (!o.activeSelf()) return;
    for (auto* r : o.GetAll<Renderer>())
      if (r->enabled) parts_.push_back(RenderViewBuilder::ItemFor(*r, toVehicle * o.WorldMatrix()));
    for (auto* c : o.children()) visit(*c);
  };
  visit(vehicle);
}

void VehicleLook::DrawAt(const RunRecord::Pose& pose, std::vector<DrawItem>& out,
                         const Color* tint) const {
  const Mat4 at = Mat4::TRS(pose.position, pose.rotation, {1, 1, 1});
  for (const DrawItem& p : parts_) {
    DrawItem& d = out.emplace_back(p);
    d.world = at * p.world;
    if (tint) {
      // Red 0.5 under a tint of red 1 becomes 0.8; the alpha is the tint's alone.
      d.color = {d.color.r * 0.4f + tint->r * 0.6f, d.color.g * 0.4f + tint->g * 0.6f,
                 d.color.b * 0.4f + tint->b * 0.6f, tint->a};
      if (tint->a < 1) {
        d.shader = ShaderKind::Transparent;
        d.castsShadow = false;
      }
    }
  }
}

void DrawGroundLine(const std::vector<Vec3>& points, float width, Color color,
                    std::vector<DrawItem>& out) {
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    Vec3 a = points[i], b = points[i + 1];
    Vec3 d = b - a;
    float length = std::sqrt(d.x * d.x + d.z * d.z);
    // Nearly coincident points give no direction to turn the strip to.
    if (length < 1e-4f) continue;
    DrawItem& item = out.emplace_back();
    item.mesh = MeshKind::Box;
    item.shader = ShaderKind::Unlit;
    item.color = color;
    item.castsShadow = false;
    // Yaw is measured from Z towards X, so a segment along X gives a quarter turn.
    Quat yaw = Quat::AxisAngle({0, 1, 0}, std::atan2(d.x, d.z));
    // A little longer than the segment, so that the strips of a curve meet.
    item.world = Mat4::TRS((a + b) * 0.5f, yaw, {width, 0.02f, length + width * 0.5f});
  }
}

}  // namespace bp
