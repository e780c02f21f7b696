/*
 * Defines mode three's two static flags and registers its controller script.
 */
#include "game/level/DesertMode_Script.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

bool DesertMode_Script::failfalg = false;
bool DesertMode_Script::comflag = false;

BP_REGISTER_SCRIPT(DesertMode_Script);

}  // namespace bp
