// The name of the vehicle the shop has on show, under the title of the vehicle screens, and its
// figures next to the price: length, turning circle and top speed, from its physics preset.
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

  // "12.0 m long   turns in 22.5 m   70 km/h"; empty for a preset that does not exist.
  static std::string Figures(const std::string& preset);
};

}  // namespace bp
