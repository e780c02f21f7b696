#include "game/menus/ShopVehicleName.hpp"

#include "game/menus/Gun_Selection.hpp"
#include "game/menus/MenuUi.hpp"
#include "engine/GameClock.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleSettings.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bp {

BP_REGISTER_SCRIPT(ShopVehicleName);

void ShopVehicleName::Describe(ScriptInfo& s) {
  s.Field("shop", &ShopVehicleName::shop);
  s.Field("label", &ShopVehicleName::label);
  s.Field("names", &ShopVehicleName::names);
  s.Field("figures", &ShopVehicleName::figures);
  s.Field("presets", &ShopVehicleName::presets);
  s.Field("camera", &ShopVehicleName::camera);
  s.Field("framedLength", &ShopVehicleName::framedLength);
}

float ShopVehicleName::FieldOfViewFor(float fov, float length, float framedLength) {
  if (framedLength <= 0 || length <= framedLength) return fov;
  const float half = std::tan(fov * 0.5f * kDegToRad) * length / framedLength;
  return std::min(2 * std::atan(half) / kDegToRad, 100.0f);
}

std::string ShopVehicleName::Figures(const std::string& preset) {
  auto s = VehicleSettings::FromPreset(preset);
  if (!s) return "";
  char b[96];
  std::snprintf(b, sizeof b, "%.1f m long   turns in %.1f m   %.0f km/h", s->Length(),
                s->TurningCircle(), s->topSpeed);
  return b;
}

void ShopVehicleName::LateUpdate() {
  const Gun_Selection* selection = shop ? shop->Get<Gun_Selection>() : nullptr;
  if (!selection) return;
  size_t i = size_t(selection->gun_index);
  menu::SetText(label, i < names.size() ? names[i] : std::string());
  if (figures) menu::SetText(figures, i < presets.size() ? Figures(presets[i]) : std::string());
  if (!camera) return;
  if (authoredFov_ <= 0) authoredFov_ = camera->fieldOfView;
  auto preset = i < presets.size() ? VehicleSettings::FromPreset(presets[i]) : std::nullopt;
  const float want = preset ? FieldOfViewFor(authoredFov_, preset->Length(), framedLength) : authoredFov_;
  // Eased, so stepping to a longer vehicle reads as the camera making room for it.
  const float ease = std::min(1.0f, float(clock().unscaledDeltaTime()) * 5);
  camera->fieldOfView += (want - camera->fieldOfView) * ease;
  if (std::fabs(want - camera->fieldOfView) < 0.01f) camera->fieldOfView = want;
}

}  // namespace bp
