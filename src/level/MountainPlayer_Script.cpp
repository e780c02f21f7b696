/*
 * Registers MountainPlayer_Script as a script; no method is defined here.
 */
#include "level/MountainPlayer_Script.hpp"

#include "platform/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(MountainPlayer_Script);

}  // namespace bp
