// The vehicle package's own follow camera: trails its target vehicle from behind and above,
// damped, in the late update. When it has no target it takes up the player's vehicle; a
// game script that knows better sets `target` itself (free drive, in its start).
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;

class FollowCamera : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);

  float distance = 14;     // metres behind the vehicle
  float height = 6;        // metres above it
  float lookHeight = 1.5f; // the point looked at, above the vehicle's base
  float damping = 4;       // 1/s: how fast the camera closes on where it wants to be
  Ref<SceneObject> target;

  void LateUpdate() override;
};

}  // namespace bp
