/*
 * Defines mode one's two static flags and registers its controller script.
 */
#include "game/level/Controller_Script.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

bool Controller_Script::failfalg = false;
bool Controller_Script::comflag = false;

BP_REGISTER_SCRIPT(Controller_Script);

}  // namespace bp
