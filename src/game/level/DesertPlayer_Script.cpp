/*
 * Registers mode three's contact script; the contact handling is inherited from
 * ParkingContactRules.
 */
#include "game/level/DesertPlayer_Script.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(DesertPlayer_Script);

}  // namespace bp
