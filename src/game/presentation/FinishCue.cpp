/*
 * Fires all its effects on the first entry by the player and latches cued before doing so, so
 * later entries return at once.
 */
#include "game/presentation/FinishCue.hpp"

#include "engine/Effects.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

BP_REGISTER_SCRIPT(FinishCue);

void FinishCue::Describe(ScriptInfo& s) {
  s.Field("orbitSeconds", &FinishCue::orbitSeconds);
  s.Runtime("cued", &FinishCue::cued);
}

void FinishCue::OnTriggerEnter(const Contact& contact) {
  if (contact.tag != "Player" || cued) return;
  cued = true;
  Vec3 at = object().position();
  effects().Burst(Effects::Kind::Confetti, at + Vec3{0, 1, 0}, 160);
  // Shells 0, 1 and 2 burst at x offsets -6, 0 and 6, at heights 14, 16 and 14.
  for (int shell = 0; shell < 3; ++shell)
    effects().Burst(Effects::Kind::Sparks, at + Vec3{-6.0f + 6 * shell, 14.0f + 2 * (shell % 2), 4},
                    70);
  effects().Orbit(contact.other.position(), orbitSeconds);
}

}  // namespace bp
