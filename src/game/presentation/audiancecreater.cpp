/*
 * Activates every listed object each time the player enters, skipping empty references; nothing
 * here deactivates them again.
 */
#include "game/presentation/audiancecreater.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(audiancecreater);

void audiancecreater::Describe(ScriptInfo& s) {
  s.Field("people", &audiancecreater::people);
}

void audiancecreater::OnTriggerEnter(const Contact& contact) {
  if (contact.tag != "Player") return;
  for (auto& person : people)
    if (person) person->SetActive(true);
}

}  // namespace bp
