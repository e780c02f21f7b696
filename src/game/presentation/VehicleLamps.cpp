#include "game/presentation/VehicleLamps.hpp"

#include "engine/ScriptInfo.hpp"
#include "engine/SceneObject.hpp"
#include "engine/physics/VehicleComponents.hpp"

namespace bp {

BP_REGISTER_SCRIPT(VehicleLamps);

void VehicleLamps::Describe(ScriptInfo& s) {
  s.Field("tailLamps", &VehicleLamps::tailLamps);
  s.Field("reverseLamps", &VehicleLamps::reverseLamps);
  s.Field("reverseLight", &VehicleLamps::reverseLight);
  s.Field("brakeLight", &VehicleLamps::brakeLight);
  s.Field("headlights", &VehicleLamps::headlights);
  s.Field("headlightBeam", &VehicleLamps::headlightBeam);
  s.Field("brakeColor", &VehicleLamps::brakeColor);
  s.Runtime("vehicle", &VehicleLamps::vehicle);
  s.Runtime("tailColor", &VehicleLamps::tailColor);
}

namespace {
// A renderer's colour of its own in the scene file ("color") is a material of its own; a named
// material is shared by every renderer that names it, and is left alone.
Material* OwnMaterial(const Ref<Renderer>& r) {
  return r && r->material && r->material->name.starts_with('#') ? r->material : nullptr;
}
}  // namespace

void VehicleLamps::Start() {
  vehicle = ComponentRef<DrivableVehicle>();
  if (Material* m = OwnMaterial(tailLamps)) tailColor = m->color;
  Show(false, false, headlights && headlights->enabled);
}

void VehicleLamps::Update() {
  bool lit = headlights && headlights->enabled;
  if (vehicle) Show(vehicle->braking, vehicle->reverseGear, lit);
}

void VehicleLamps::Show(bool braking, bool reverse, bool lit) {
  int state = int(braking) | int(reverse) << 1 | int(lit) << 2;
  if (state == shown_) return;
  shown_ = state;
  if (Material* m = OwnMaterial(tailLamps)) m->color = braking ? brakeColor : tailColor;
  if (reverseLamps) reverseLamps->enabled = reverse;
  if (reverseLight) reverseLight->SetActive(reverse);
  if (brakeLight) brakeLight->SetActive(braking);
  if (headlightBeam) headlightBeam->SetActive(lit);
}

}  // namespace bp
