/*
 * The bar is set each frame from the time elapsed since Start, not by adding steps, so uneven
 * frames cannot make it drift.
 */
#include "game/menus/SplashProgress.hpp"

#include <algorithm>

#include "engine/GameClock.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(SplashProgress);

void SplashProgress::Describe(ScriptInfo& s) {
  s.Field("bar", &SplashProgress::bar);
  s.Field("duration", &SplashProgress::duration);
}

void SplashProgress::Start() {
  startTime_ = clock().time();
  if (bar) bar->SetValue(bar->minValue);
}

void SplashProgress::Update() {
  if (!bar) return;
  // Zero or negative durations count as finished, avoiding the division. With 7, 3.5 s gives 0.5.
  double done = duration > 0 ? (clock().time() - startTime_) / duration : 1.0;
  done = std::clamp(done, 0.0, 1.0);
  bar->SetValue(bar->minValue + float(done) * (bar->maxValue - bar->minValue));
}

}  // namespace bp
