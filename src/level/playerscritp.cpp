/*
 * Registers playerscritp as a script; no method is defined here.
 */
#include "level/playerscritp.hpp"

#include "platform/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(playerscritp);

}  // namespace bp
