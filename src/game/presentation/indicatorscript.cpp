/*
 * Start launches a sequence that waits, shows, waits, hides and then launches its own successor.
 */
#include "game/presentation/indicatorscript.hpp"

#include "engine/GameClock.hpp"
#include "engine/Log.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(indicatorscript);

void indicatorscript::Describe(ScriptInfo& s) {
  s.Field("indicator", &indicatorscript::indicator);
}

void indicatorscript::Start() {
  // The waits run in game time, so a scale still at 0 would hold the first blink back.
  clock().timeScale = 1;
  StartSequence(waitnewscene());
  log().Info("fgghdhhfhfh");
}

DelayedSequence indicatorscript::waitnewscene() {
  co_await Wait(0.5f);
  if (indicator) indicator->SetActive(true);
  co_await Wait(0.5f);
  if (indicator) indicator->SetActive(false);
  StartSequence(waitnewscene());
}

}  // namespace bp
