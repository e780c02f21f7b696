// The rules saved keys keep, whatever the player presses: what the monkey checks after
// every frame. Each broken rule is one readable line.
#pragma once

#include <string>
#include <vector>

#include "game/state/ProgressKeys.hpp"

namespace bp {

class SavedProgress;

// Reads the vehicle count from <assetsDir>/scenes/vehicles.json; false with a reason.
bool ReadProgressLimits(const std::string& assetsDir, ProgressLimits& limits, std::string& error);

// Every broken rule: each key of the catalogue (ProgressKeys.hpp) of its type and within its
// range; "vehicle" an owned vehicle; each mode's current level at most one above the unlocked.
std::vector<std::string> CheckProgressRanges(const SavedProgress& progress,
                                             const ProgressLimits& limits);

}  // namespace bp
