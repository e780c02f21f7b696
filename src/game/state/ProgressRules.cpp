#include "game/state/ProgressRules.hpp"

#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

bool IsVehicleOwned(SavedProgress& progress, int index) {
  // Vehicle 0 is the free one: its key is never written and whatever it holds does not matter.
  return index == 0 || progress.Get(keys::Gun(index)) == 1;
}

}  // namespace bp
