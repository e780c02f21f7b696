// The cab view: rides at the driver's eye of the chosen vehicle, looking ahead along it.
// Each vehicle has its own eye point, in the vehicle's own frame. Runs late, after the
// vehicle has moved for the frame.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class CabCamera : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void LateUpdate() override;

  std::vector<Ref<SceneObject>> player;  // the scene's vehicles by saved "vehicle" index
  std::vector<Vec3> seats;               // the driver's eye of each, in the vehicle's frame
  float pitch = 6;                       // degrees down from the vehicle's forward
};

}  // namespace bp
