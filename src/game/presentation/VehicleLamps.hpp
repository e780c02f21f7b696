// A vehicle's lamps follow its driving: the tail lamps brighten while it brakes, and the
// reversing lamps glow while it is in reverse gear (stopped in reverse too, as a real bus's do).
// A scene may add objects to come on with them (free drive by night: light on the road behind
// the bus), and a beam on the road ahead that shows while its headlights are switched on.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Components.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;
class DrivableVehicle;

class VehicleLamps : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  Ref<Renderer> tailLamps;          // lenses with a colour of their own, brakeColor while braking
  Ref<Renderer> reverseLamps;       // lenses drawn only in reverse
  Ref<SceneObject> reverseLight;    // active only in reverse; may be left out
  Ref<SceneObject> brakeLight;      // active only while braking; may be left out
  Ref<Light> headlights;            // the head lamps' light, switched by the player
  Ref<SceneObject> headlightBeam;   // active while `headlights` is on; may be left out
  Color brakeColor{1, 0.16f, 0.1f, 1};

  Ref<DrivableVehicle> vehicle;     // its own object's
  Color tailColor;                  // the tail lamps' own colour, from the scene

 private:
  void Show(bool braking, bool reverse, bool lit);
  int shown_ = -1;  // braking | reverse << 1 | headlights on << 2; -1 before the first frame
};

}  // namespace bp
