#include "game/menus/ShopVehicleName.hpp"

#include "game/menus/Gun_Selection.hpp"
#include "game/menus/MenuUi.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleSettings.hpp"

#include <cstdio>

namespace bp {

BP_REGISTER_SCRIPT(ShopVehicleName);

void ShopVehicleName::Describe(ScriptInfo& s) {
  s.Field("shop", &ShopVehicleName::shop);
  s.Field("label", &ShopVehicleName::label);
  s.Field("names", &ShopVehicleName::names);
  s.Field("figures", &ShopVehicleName::figures);
  s.Field("presets", &ShopVehicleName::presets);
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
}

}  // namespace bp
