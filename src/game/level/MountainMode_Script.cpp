/*
 * Defines mode four's two static flags and registers its controller script.
 */
#include "game/level/MountainMode_Script.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

bool MountainMode_Script::failfalg = false;
bool MountainMode_Script::comflag = false;

BP_REGISTER_SCRIPT(MountainMode_Script);

}  // namespace bp
