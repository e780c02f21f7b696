// The name of the vehicle the shop has on show, under the title of the vehicle screens, and its
// figures next to the price: length, turning circle and top speed, from its physics preset. A
// vehicle longer than the one the camera was placed for widens the camera's view, so the whole
// of it stays on screen as the stand turns.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class ShopVehicleName : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void LateUpdate() override;  // after the shop's buttons and frame step

  Ref<SceneObject> shop;           // the object carrying Gun_Selection
  Ref<TextLabel> label;
  std::vector<std::string> names;  // in the shop's vehicle order
  Ref<TextLabel> figures;
  std::vector<std::string> presets;  // each vehicle's physics preset, in the same order
  Ref<Camera> camera;                // the shop's camera; none: the view is left alone
  float framedLength = 12.5f;        // m: the longest vehicle its authored view takes in

  // "12.0 m long   turns in 22.5 m   70 km/h"; empty for a preset that does not exist.
  static std::string Figures(const std::string& preset);
  // The vertical field of view that takes in a vehicle `length` long where `fov` takes in one
  // `framedLength` long (never narrower than `fov`).
  static float FieldOfViewFor(float fov, float length, float framedLength);

 private:
  float authoredFov_ = 0;  // the camera's own, read on the first frame
  float wantedFov_ = 0;    // for the vehicle on show
  int shownIndex_ = -1;    // the vehicle the texts and wantedFov_ are for
};

}  // namespace bp
