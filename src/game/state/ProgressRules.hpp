// Rules over saved progress that several screens apply alike. Keys are still written as
// literals at each use; these helpers cover only what more than one screen computes.
#pragma once

#include <string>

namespace bp {

class SavedProgress;

std::string GunKey(int index);                          // the ownership key of a vehicle: 3 -> "gun3"
bool IsVehicleOwned(SavedProgress& progress, int index);  // vehicle 0 always; others if their key reads 1

}  // namespace bp
