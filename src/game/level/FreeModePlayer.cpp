/*
 * Turns the vehicle's trigger contacts with pick-ups into extra seconds for FreeMode.
 */
#include "game/level/FreeModePlayer.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(FreeModePlayer);

void FreeModePlayer::Describe(ScriptInfo& s) {
  s.Field("game", &FreeModePlayer::game);
  s.Field("old", &FreeModePlayer::old);
}

void FreeModePlayer::OnTriggerEnter(const Contact& contact) {
  if (contact.tag != "Checkpoint") return;
  // Must come before old is overwritten, or the earlier pick-up would stay hidden.
  if (old) old->SetActive(true);
  old = contact.other.ref();
  if (game) game->totalSeconds += 10;
  contact.other.SetActive(false);
}

}  // namespace bp
