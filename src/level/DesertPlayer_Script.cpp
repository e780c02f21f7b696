/*
 * Registers DesertPlayer_Script as a script; no method is defined here.
 */
#include "level/DesertPlayer_Script.hpp"

#include "platform/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(DesertPlayer_Script);

}  // namespace bp
