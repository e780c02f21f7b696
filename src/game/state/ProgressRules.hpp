// Rules over saved progress that several screens apply alike (the keys themselves are in
// ProgressKeys.hpp).
#pragma once

#include <string>

namespace bp {

class SavedProgress;

bool IsVehicleOwned(SavedProgress& progress, int index);  // vehicle 0 always; others if their key reads 1

}  // namespace bp
