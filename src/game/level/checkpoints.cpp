/*
 * Reacts only to contacts tagged "Player"; the sound and the chain may each be unset, and the
 * object destroys itself last, after its members have been used.
 */
#include "game/level/checkpoints.hpp"

#include "game/level/CheckpointsScript.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(checkpoints);

void checkpoints::Describe(ScriptInfo& s) {
  s.Field("coinsound", &checkpoints::coinsound);
}

void checkpoints::OnTriggerEnter(const Contact& contact) {
  if (contact.tag != "Player") return;
  if (coinsound) coinsound->Play();
  if (CheckpointsScript::instance) CheckpointsScript::instance->activenewcheck();
  object().Destroy();
}

}  // namespace bp
