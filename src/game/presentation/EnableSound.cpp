/*
 * Flips the cached source's enabled flag on release of the key shared with EnableLights; on an
 * object without a sound source the key does nothing.
 */
#include "game/presentation/EnableSound.hpp"

#include "engine/Input.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/presentation/EnableLights.hpp"

namespace bp {

BP_REGISTER_SCRIPT(EnableSound);

void EnableSound::Describe(ScriptInfo& s) {
  s.Runtime("pSound", &EnableSound::pSound);
}

void EnableSound::Start() {
  pSound = ComponentRef<SoundSource>();
}

void EnableSound::Update() {
  if (input().GetKeyUp(kToggleKey) && pSound) pSound->enabled = !pSound->enabled;
}

}  // namespace bp
