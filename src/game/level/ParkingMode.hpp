// What sets the four parking modes apart. One controller (ParkingController) and one contact
// rule (ParkingContactRules) serve all four; each mode's classes hand them their row of this
// table. The rows stand side by side in ParkingMode.cpp.
#pragma once

#include <array>
#include <cstdint>

#include "game/state/ProgressKeys.hpp"

namespace bp {

// Level-specific objects g1..g5, as bits of a per-level mask.
enum LevelObject : uint8_t { G1 = 1, G2 = 2, G3 = 4, G4 = 8, G5 = 16 };

struct ParkingMode {
  const char* scene;             // loaded by replay and by the next-level sequence
  SavedKey<int32_t> currentLevelKey;  // read at start and on completion, raised by nextbtn
  SavedKey<int32_t> unlockedLevelKey;  // read and raised on completion, read by nextbtn
  bool* failfalg;                // the mode's own static flags: its contact rule raises them,
  bool* comflag;                 // its controller lowers them
  bool appliesControlScheme;     // switch the driving controls to "ControllType" at start
  int levelObjectFields;         // how many of g1..g5 the scene can set
  std::array<uint8_t, 10> levelObjects;  // per level: which of g1..g5 the start activates
  bool failBannerWithPanel;  // fail sequence shows the bottom-left banner with the panel,
                             // not with the interstitial
  bool panelsBeforeFreeze;   // pause and fail panels show at once, the freeze 1.5 s later
};

extern const ParkingMode kJungleMode;    // mode one, Controller_Script
extern const ParkingMode kSnowMode;      // mode two, ModeTwo_Scripts
extern const ParkingMode kDesertMode;    // mode three, DesertMode_Script
extern const ParkingMode kMountainMode;  // mode four, MountainMode_Script

}  // namespace bp
