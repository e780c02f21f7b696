/*
 * Follows the shop's gun_index once a frame. When the index changes, the texts are rewritten and a
 * new target field of view is worked out; on every frame the camera is then eased towards that
 * target.
 */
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

// The visible extent at a fixed distance grows with the tangent of half the angle, so the tangent
// is scaled, not the angle. With fov 60, length 15 and framedLength 12.5, tan 30° times 1.2 is
// 0.693, which gives about 69.4 degrees. The result is capped at 100.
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
  const int i = selection->gun_index;
  if (i != shownIndex_) {  // texts and the view wanted change only with the vehicle on show
    shownIndex_ = i;
    // A negative index turns into a huge size_t, so it fails the bounds checks below like any
    // index past the end.
    const auto at = size_t(i);
    menu::SetText(label, at < names.size() ? names[at] : std::string());
    if (figures) menu::SetText(figures, at < presets.size() ? Figures(presets[at]) : std::string());
    // Read once, before the easing below first writes to the camera; read later, it would pick up
    // an already widened view.
    if (camera && authoredFov_ <= 0) authoredFov_ = camera->fieldOfView;
    auto preset = at < presets.size() ? VehicleSettings::FromPreset(presets[at]) : std::nullopt;
    wantedFov_ = preset ? FieldOfViewFor(authoredFov_, preset->Length(), framedLength) : authoredFov_;
  }
  if (!camera) return;
  // Eased, so stepping to a longer vehicle reads as the camera making room for it.
  const float ease = std::min(1.0f, float(clock().unscaledDeltaTime()) * 5);
  // Closes a share of the gap: about 8% in a 1/60 s frame, and all of it from 0.2 s up, where the
  // cap at 1 prevents overshoot.
  camera->fieldOfView += (wantedFov_ - camera->fieldOfView) * ease;
  if (std::fabs(wantedFov_ - camera->fieldOfView) < 0.01f) camera->fieldOfView = wantedFov_;
}

}  // namespace bp
