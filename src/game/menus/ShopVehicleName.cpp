#include "game/menus/ShopVehicleName.hpp"

#include "game/menus/Gun_Selection.hpp"
#include "game/menus/MenuUi.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(ShopVehicleName);

void ShopVehicleName::Describe(ScriptInfo& s) {
  s.Field("shop", &ShopVehicleName::shop);
  s.Field("label", &ShopVehicleName::label);
  s.Field("names", &ShopVehicleName::names);
}

void ShopVehicleName::LateUpdate() {
  const Gun_Selection* selection = shop ? shop->Get<Gun_Selection>() : nullptr;
  if (!selection) return;
  size_t i = size_t(selection->gun_index);
  menu::SetText(label, i < names.size() ? names[i] : std::string());
}

}  // namespace bp
