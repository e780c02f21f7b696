/*
 * Registers Playermode2script as a script; no method is defined here.
 */
#include "level/Playermode2script.hpp"

#include "platform/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(Playermode2script);

}  // namespace bp
