/*
 * Registers the script; its behaviour is inherited from ParkingContactRules.
 */
#include "game/level/playerscritp.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(playerscritp);

}  // namespace bp
