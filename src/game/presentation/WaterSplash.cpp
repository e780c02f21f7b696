#include "game/presentation/WaterSplash.hpp"

#include "engine/Effects.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

BP_REGISTER_SCRIPT(WaterSplash);

void WaterSplash::Describe(ScriptInfo&) {}

void WaterSplash::OnTriggerEnter(const Contact& contact) {
  if (contact.tag != "Player") return;
  // At the vehicle's edge nearest the pool's centre, at the water's surface.
  Vec3 centre = object().position(), v = contact.other.position();
  Vec3 at = v + (centre - v) * 0.35f;
  effects().Burst(Effects::Kind::Splash, {at.x, 0.2f, at.z}, 90);
}

}  // namespace bp
