// A vehicle's look taken apart from the vehicle: the meshes of its object and children relative
// to its road pose, to be drawn again at any pose (a replay, a ghost) without the vehicle itself.
#pragma once

#include <vector>

#include "engine/RenderView.hpp"
#include "game/level/RunRecord.hpp"

namespace bp {

class SceneObject;

class VehicleLook {
 public:
  void Capture(const SceneObject& vehicle);  // from its renderers as they stand now
  bool empty() const { return parts_.empty(); }
  // The vehicle at `pose`; a tint's alpha below 1 draws it see-through.
  void DrawAt(const RunRecord::Pose& pose, std::vector<DrawItem>& out,
              const Color* tint = nullptr) const;

 private:
  std::vector<DrawItem> parts_;  // `world` relative to the vehicle's pose
};

// Thin strips on the ground along a polyline, for lines that guide or mark.
void DrawGroundLine(const std::vector<Vec3>& points, float width, Color color,
                    std::vector<DrawItem>& out);

}  // namespace bp
