/*
 * Registers three components by name, binding plain members directly and passing preset and scheme
 * through lambdas that check or normalise the value.
 */
#include "engine/physics/VehicleComponents.hpp"

#include "engine/ComponentInfo.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

void DescribeVehicleComponents(ComponentRegistry& r) {
  r.Add<DrivableVehicle>("Vehicle")
      .Custom<DrivableVehicle>("preset", [](DrivableVehicle& k, FieldSource& src) {
        // Stored before the lookup, so an unknown name is already in k.preset when Fail is called.
        k.preset = src.AsString();
        if (VehicleSettings::FromPreset(k.preset)) return;
        std::string all;
        for (auto& n : VehicleSettings::PresetNames()) all += (all.empty() ? "" : ", ") + n;
        src.Fail("unknown preset \"" + k.preset + "\" (known: " + all + ")");
      })
      .Field("playerControlled", &DrivableVehicle::playerControlled);

  r.Add<Waypoint>("Waypoint").Field("speed", &Waypoint::speed).Field("reverse", &Waypoint::reverse);

  r.Add<DrivingControls>("DrivingControls")
      .Custom<DrivingControls>("scheme", [](DrivingControls& k, FieldSource& src) {
        // The setter is the only way to the private scheme_; a 1 becomes 2 here with no Fail.
        k.SwitchScheme(src.AsInt());
      });
}

}  // namespace bp
