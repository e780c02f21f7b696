/*
 * Start caches the light and Update flips its enabled flag on key release, so holding the key down
 * toggles it once.
 */
#include "game/presentation/EnableLights.hpp"

#include "engine/Input.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(EnableLights);

void EnableLights::Describe(ScriptInfo& s) {
  s.Runtime("myLight", &EnableLights::myLight);
}

void EnableLights::Start() {
  myLight = ComponentRef<Light>();
}

void EnableLights::Update() {
  if (input().GetKeyUp(kToggleKey) && myLight) myLight->enabled = !myLight->enabled;
}

}  // namespace bp
