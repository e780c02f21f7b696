// A lamp's light on the road (a Glow decal under a vehicle's lamps) lies flat on the road under
// the wheels, whatever the body's pitch and roll: a headlight beam reaches 35 m ahead, where the
// bus dipping half a degree under the brakes would sink its far end into the road or lift it
// off. It keeps the heading of the object it hangs from and, from the scene, its place and turn
// from that object's origin, its height counted from the road.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;
class DrivableVehicle;

class RoadGlow : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void LateUpdate() override;

  Ref<DrivableVehicle> vehicle;  // the nearest vehicle above it: its wheels give the road

 private:
  Vec3 offset_;          // its place from the scene, in its parent's axes
  Quat turn_;            // its turn from the scene, against its parent's
  Vec3 up_, road_;       // the road under the wheels, followed smoothly
  bool placed_ = false;  // laid on the road once already
};

}  // namespace bp
