/*
 * Clears the stone's kinematic flag when the player enters; nothing here sets it again, and an
 * empty reference is skipped.
 */
#include "game/presentation/dropstone.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(dropstone);

void dropstone::Describe(ScriptInfo& s) {
  s.Field("stone", &dropstone::stone);
}

void dropstone::OnTriggerEnter(const Contact& contact) {
  if (contact.tag == "Player" && stone) stone->SetKinematic(false);
}

}  // namespace bp
