// The ranges saved keys stay in, whatever the player presses: what the monkey checks after
// every frame. Each broken rule is one readable line.
#pragma once

#include <string>
#include <vector>

namespace bp {

class SavedProgress;

struct ProgressLimits {
  int vehicleCount = 0;  // entries of scenes/vehicles.json
  int levelCount = 10;   // levels of each parking mode
};

// Reads the vehicle count from <assetsDir>/scenes/vehicles.json; false with a reason.
bool ReadProgressLimits(const std::string& assetsDir, ProgressLimits& limits, std::string& error);

// Every broken rule: "Total_Cash" never negative; "vehicle" an owned vehicle of the list;
// each mode's unlocked level within 0..9 and its current level within 0..9 and at most one
// above the unlocked one; "mode" within 0..4; "soundvalue" within 0..1; each key of its type.
std::vector<std::string> CheckProgressRanges(const SavedProgress& progress,
                                             const ProgressLimits& limits);

}  // namespace bp
