/*
 * Registers mode four's contact script; the contact handling is inherited from
 * ParkingContactRules.
 */
#include "game/level/MountainPlayer_Script.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(MountainPlayer_Script);

}  // namespace bp
