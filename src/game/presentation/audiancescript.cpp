/*
 * Each entry by the player writes the same fixed log line, with no latch, so driving in twice logs
 * twice. Describe binds the fields for scenes to set.
 */
#include "game/presentation/audiancescript.hpp"

#include "engine/Log.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(audiancescript);

void audiancescript::Describe(ScriptInfo& s) {
  s.Field("p1", &audiancescript::p1);
  s.Field("p2", &audiancescript::p2);
  s.Field("p3", &audiancescript::p3);
  s.Field("ap1", &audiancescript::ap1);
  s.Field("ap2", &audiancescript::ap2);
  s.Field("ap3", &audiancescript::ap3);
}

void audiancescript::OnTriggerEnter(const Contact& contact) {
  if (contact.tag == "Player") log().Info("gsgggdgdgdfg");
}

}  // namespace bp
