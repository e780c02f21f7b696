/*
 * Defines mode two's two static flags and registers its controller script.
 */
#include "game/level/ModeTwo_Scripts.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

bool ModeTwo_Scripts::failfalg = false;
bool ModeTwo_Scripts::comflag = false;

BP_REGISTER_SCRIPT(ModeTwo_Scripts);

}  // namespace bp
