#include "game/state/ProgressRules.hpp"

#include "engine/store/SavedProgress.hpp"

namespace bp {

std::string GunKey(int index) { return "gun" + std::to_string(index); }

bool IsVehicleOwned(SavedProgress& progress, int index) {
  // Vehicle 0 is the free one: its key is never written and whatever it holds does not matter.
  return index == 0 || progress.GetInt(GunKey(index)) == 1;
}

}  // namespace bp
