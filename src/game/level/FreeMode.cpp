/*
 * Runs a free drive from the choice of vehicle to the fail panel. Start activates the saved
 * vehicle, points the cameras at it, restores the volume and starts the countdown, in which each
 * TimerDisplay tick starts the next until totalSeconds runs out. Time up and Pause both go through
 * ShowPanel, which waits, shows a panel, then brings the ad and freezes the clock. Since that
 * takes a while, pausePending_ and pauseTicket_ let Resume call off a pause that is still on its
 * way.
 */
#include "game/level/FreeMode.hpp"

#include <cmath>

#include "game/ads/AdsManager.hpp"
#include "engine/GameClock.hpp"
#include "engine/Links.hpp"
#include "engine/Input.hpp"
#include "engine/physics/FollowCamera.hpp"
#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(FreeMode);

namespace {

// Scene references may be left unset; those are skipped.
void SetActive(const Ref<SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void FreeMode::Describe(ScriptInfo& s) {
  s.Field("player", &FreeMode::player);
  s.Field("settingsPanel", &FreeMode::settingsPanel);
  s.Field("adLoading", &FreeMode::adLoading);
  s.Field("failPanel", &FreeMode::failPanel);
  s.Field("pausePanel", &FreeMode::pausePanel);
  s.Field("loadingPanel", &FreeMode::loadingPanel);
  s.Field("steeringActive", &FreeMode::steeringActive);
  s.Field("touchActive", &FreeMode::touchActive);
  s.Field("totalSeconds", &FreeMode::totalSeconds);
  s.Field("timer", &FreeMode::timer);
  s.Field("soundSlider", &FreeMode::soundSlider);
  s.Field("moreLink", &FreeMode::moreLink);
  s.Handler("Pause", &FreeMode::Pause);
  s.Handler("Resume", &FreeMode::Resume);
  s.Handler("Setting", &FreeMode::Setting);
  s.Handler("BckFromSettings", &FreeMode::BckFromSettings);
  s.Handler("steering", &FreeMode::steering);
  s.Handler("leftright", &FreeMode::leftright);
  s.Handler("Reply", &FreeMode::Reply);
  s.Handler("More", &FreeMode::More);
  s.Handler("Home", &FreeMode::Home);
}

void FreeMode::Start() {
  clock().timeScale = 1;

  Ref<SceneObject> vehicle = DrivenVehicle(true);
  SetActive(vehicle, true);
  // The follow camera trails the vehicle chosen here, whichever the physics takes for the player's.
  if (vehicle)
    for (Behaviour* b : ScriptsOf("FollowCamera")) static_cast<FollowCamera*>(b)->target = vehicle;

  float volume = progress().Get(keys::SoundValue);
  // Slider and audio start from the same saved value, so Update does not take the loading of it
  // for a move by the player.
  if (soundSlider) soundSlider->SetValue(volume);
  audio().volume = volume;

  StartSequence(TimerDisplay(totalSeconds));

  AdsManager& ads = AdsManager::Instance();
  ads.HideAdmobBanner_BottomLeft();
  ads.HideAdmobBanner_BottomRight();
  ads.HideAdmobBanner_TopRight();
}

// With five vehicles, a saved 7 or -1 gives vehicle 0. The saved value itself is not corrected,
// and an empty list gives an empty reference, which callers must check.
Ref<SceneObject> FreeMode::DrivenVehicle(bool warn) {
  int v = progress().Get(keys::Vehicle);
  if (v < 0 || size_t(v) >= player.size()) {
    if (warn)
      log().Warning("FreeMode: saved \"vehicle\" " + std::to_string(v) +
                    " is not one of the scene's " + std::to_string(player.size()) +
                    " vehicles; starting vehicle 0");
    v = 0;
  }
  return size_t(v) < player.size() ? player[size_t(v)] : Ref<SceneObject>{};
}

// Stores only when slider and audio differ, so the saved progress is not written every frame.
void FreeMode::Update() {
  // Like the other gameplay scenes: a moved slider sets the volume and is remembered.
  if (!soundSlider || soundSlider->value == audio().volume) return;
  audio().volume = soundSlider->value;
  progress().Set(keys::SoundValue, soundSlider->value);
}

std::string FreeMode::TimeText(int time) {
  int minutes = int(std::floor(float(time) / 60.0f));
  // The time is whole seconds, so rounding cannot reach 60: 119 gives 1 and 59.
  int seconds = int(std::lround(std::fmod(float(time), 60.0f)));
  return std::to_string(minutes) + ":" + std::to_string(seconds);
}

// The time argument is only for display; the countdown itself lives in totalSeconds. Seconds added
// during the wait therefore count at once: with 1 left, a pick-up makes it 11 and the next tick
// shows 10 instead of ending the drive.
DelayedSequence FreeMode::TimerDisplay(int time) {
  if (timer) timer->text = TimeText(time);
  if (totalSeconds > 0) {
    co_await Wait(1.0f);
    totalSeconds -= 1;
    StartSequence(TimerDisplay(totalSeconds));
  } else {
    SetActive(adLoading, true);
    StartSequence(ShowPanel("F"));
  }
}

// The action is taken by value, so the sequence keeps its own copy across the waits, after the
// caller's string is gone.
DelayedSequence FreeMode::ShowPanel(std::string action) {
  const int ticket = pauseTicket_;
  // A pause that Resume() cancelled stops where it stands: no panel, no ad, no freeze.
  auto cancelled = [&] { return action == "P" && ticket != pauseTicket_; };

  co_await Wait(1.0f);
  // The overlay goes even for a cancelled pause, because Resume does not hide it.
  SetActive(adLoading, false);
  if (cancelled()) co_return;
  if (action == "P") {
    SetActive(pausePanel, true);
  } else if (action == "F") {
    SetActive(failPanel, true);
  }

  co_await Wait(0.5f);
  // Checked again, as Resume may have come while the panel was up; without this the game would
  // freeze after the player had gone back to driving.
  if (cancelled()) co_return;
  AdsManager::Instance().ShowAdmobInterstitial();
  AdsManager::Instance().ShowBanner_BottomLeft();
  clock().timeScale = 0;
  // Cleared only once the game is frozen, so further Pause calls are ignored until then. Time up
  // leaves the flag alone.
  if (action == "P") pausePending_ = false;
}

void FreeMode::Pause() {
  if (pausePending_) return;  // one pause on its way is enough
  pausePending_ = true;
  SetActive(adLoading, true);
  StartSequence(ShowPanel("P"));
}

void FreeMode::Resume() {
  if (pausePending_) {
    // A flag alone would not do. If a pause holding ticket 0 is cancelled and a new one starts
    // with ticket 1, the flag is up again, but the old sequence still sees 0 against 1 and stops.
    ++pauseTicket_;
    pausePending_ = false;
  }
  SetActive(pausePanel, false);
  clock().timeScale = 1;
  AdsManager::Instance().HideAdmobBanner_BottomLeft();
}

void FreeMode::Setting() {
  SetActive(settingsPanel, true);
  clock().timeScale = 0;
}

void FreeMode::BckFromSettings() {
  SetActive(settingsPanel, false);
  clock().timeScale = 1;
}

void FreeMode::steering() {
  SetActive(steeringActive, true);
  SetActive(touchActive, false);
}

void FreeMode::leftright() {
  SetActive(touchActive, true);
  SetActive(steeringActive, false);
}

void FreeMode::Reply() {
  scenes().LoadScene(scenes().ActiveScenePosition());
}

void FreeMode::More() {
  links().Open(moreLink);
}

void FreeMode::Home() {
  scenes().LoadScene(1);
}

}  // namespace bp
