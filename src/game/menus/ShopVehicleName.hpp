// The name of the vehicle the shop has on show, under the title of the vehicle screens.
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
};

}  // namespace bp
