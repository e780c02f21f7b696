// The chase camera: trails the chosen vehicle from behind and above, turning and rising
// with damping. Runs late, after the vehicle has moved for the frame. Each vehicle may have a
// distance and height of its own (a long or tall one sits further back and higher, so it fills
// the view as the others do and the road ahead shows over its roof). A solid object between
// the vehicle's roof and the camera pulls the camera in front of it.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class smoothfollow : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void LateUpdate() override;

  Ref<SceneObject> target;               // the followed vehicle, taken from player each frame
  float distance = 10.0f;                // metres behind the target
  float height = 5.0f;                   // metres above the target
  float heightDamping = 2.0f;            // per second
  float rotationDamping = 3.0f;          // per second
  std::vector<Ref<SceneObject>> player;  // the scene's vehicles by saved "vehicle" index
  std::vector<float> distances;          // per vehicle index; `distance` where missing
  std::vector<float> heights;            // per vehicle index; `height` where missing
  float roof = 0;                        // 0: no occlusion check; else the ray starts this high

  // a + (b - a) t with t clamped to 0..1.
  static float Interpolate(float a, float b, float t);
  // Like Interpolate, for degrees, turning the shorter way round.
  static float InterpolateAngle(float a, float b, float t);
  // Yaw in degrees, 0 to 360.
  static float Yaw360(Quat q);
  // A rotation looking from `from` at `to` with world up as up.
  static Quat LookRotation(Vec3 from, Vec3 to);
};

}  // namespace bp
