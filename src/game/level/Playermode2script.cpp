/*
 * Registers mode two's vehicle contact script with the script system.
 */
#include "game/level/Playermode2script.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(Playermode2script);

}  // namespace bp
