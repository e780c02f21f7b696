/*
 * Holds the rows that ParkingController and ParkingContactRules read through a ParkingMode
 * reference. A row stores the addresses of its controller's static flags, not their values, so
 * constant initialisation can build it. The position in levelObjects is the level number counted
 * from 0, and a set bit has Start show that object.
 */
#include "game/level/ParkingMode.hpp"

#include "game/level/Controller_Script.hpp"
#include "game/level/DesertMode_Script.hpp"
#include "game/level/ModeTwo_Scripts.hpp"
#include "game/level/MountainMode_Script.hpp"

namespace bp {

// Constant-initialised, so the script tables can read them while they are built.
constinit const ParkingMode kJungleMode{
    .scene = "junglemode",
    .currentLevelKey = keys::kModes[0].current,
    .unlockedLevelKey = keys::kModes[0].unlocked,
    .failfalg = &Controller_Script::failfalg,
    .comflag = &Controller_Script::comflag,
    .appliesControlScheme = true,
    .levelObjectFields = 5,
    .levelObjects = {G3 | G4, 0, G2, G2, G3 | G4, 0, G1, G1, G5, G5},
    .failBannerWithPanel = false,
    .panelsBeforeFreeze = false,
};

// Levels 7 and 8 activate g1. With levelObjectFields 4, a G5 bit would show nothing, because g5 is
// not registered.
constinit const ParkingMode kSnowMode{
    .scene = "SnowMode",
    .currentLevelKey = keys::kModes[1].current,
    .unlockedLevelKey = keys::kModes[1].unlocked,
    .failfalg = &ModeTwo_Scripts::failfalg,
    .comflag = &ModeTwo_Scripts::comflag,
    .appliesControlScheme = false,
    .levelObjectFields = 4,
    .levelObjects = {0, 0, 0, 0, 0, 0, 0, G1, G1, 0},
    .failBannerWithPanel = true,
    .panelsBeforeFreeze = false,
};

// The empty braces zero all ten masks, so no level activates an object.
constinit const ParkingMode kDesertMode{
    .scene = "DesertScene",
    .currentLevelKey = keys::kModes[2].current,
    .unlockedLevelKey = keys::kModes[2].unlocked,
    .failfalg = &DesertMode_Script::failfalg,
    .comflag = &DesertMode_Script::comflag,
    .appliesControlScheme = false,
    .levelObjectFields = 4,
    .levelObjects = {},
    .failBannerWithPanel = true,
    .panelsBeforeFreeze = false,
};

// Here the buttons can be pressed during the 1.5 s before a freeze, so the controller's tickets
// take effect only in this mode.
constinit const ParkingMode kMountainMode{
    .scene = "MountainScene",
    .currentLevelKey = keys::kModes[3].current,
    .unlockedLevelKey = keys::kModes[3].unlocked,
    .failfalg = &MountainMode_Script::failfalg,
    .comflag = &MountainMode_Script::comflag,
    .appliesControlScheme = false,
    .levelObjectFields = 4,
    .levelObjects = {},
    .failBannerWithPanel = true,
    .panelsBeforeFreeze = true,
};

}  // namespace bp
