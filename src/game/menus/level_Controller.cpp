/*
 * Takes the player from the stored mode to a running level. Start opens the panel for the mode,
 * and each mode's button handler passes ChooseLevel its own saved key and its own launch sequence.
 * ChooseLevel saves the index and starts the sequence, and Launch then times the ads, the loading
 * panel and the scene change.
 */
#include "game/menus/level_Controller.hpp"

#include "game/ads/AdsManager.hpp"
#include "game/menus/MenuUi.hpp"
#include "engine/GameClock.hpp"
#include "engine/Input.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(level_Controller);

void level_Controller::Describe(ScriptInfo& s) {
  s.Field("mode1pannel", &level_Controller::mode1pannel);
  s.Field("mode2pannel", &level_Controller::mode2pannel);
  s.Field("mode3pannel", &level_Controller::mode3pannel);
  s.Field("mode4pannel", &level_Controller::mode4pannel);
  s.Field("loadingpannel", &level_Controller::loadingpannel);
  s.Field("adLoading", &level_Controller::adLoading);
  s.Field("btnclick", &level_Controller::btnclick);
  s.Handler("allbtn_number", &level_Controller::allbtn_number);
  s.Handler("mode2levelbtn", &level_Controller::mode2levelbtn);
  s.Handler("mode3levelbtn", &level_Controller::mode3levelbtn);
  s.Handler("mode4levelbtn", &level_Controller::mode4levelbtn);
  s.Handler("Back", &level_Controller::Back);
}

void level_Controller::Start() {
  clock().timeScale = 1;
  audio().volume = progress().Get(keys::SoundValue);
  const Ref<SceneObject>* panels[] = {&mode1pannel, &mode2pannel, &mode3pannel, &mode4pannel};
  // Panels are only switched on here, never off, so the scene has to start with them inactive. A
  // stored mode outside 1..4 opens none.
  for (int n = 1; n <= 4; ++n)
    if (progress().Get(keys::Mode) == n) menu::SetActive(*panels[n - 1], true);
  AdsManager::Instance().ShowBanner_TopLeft();
  AdsManager::Instance().ShowBanner_TopRight();
}

// The index is saved before the sequence starts, so it is in place when the gameplay scene loads.
// The adLoading panel covers the first second, until Launch hides it.
void level_Controller::ChooseLevel(StoreKey<int32_t> levelKey, int index, DelayedSequence launch) {
  menu::Play(btnclick);
  progress().Set(levelKey, index);
  StartSequence(std::move(launch));
  menu::SetActive(adLoading, true);
}

// Each mode has a separate key, so choosing index 3 in mode 2 leaves the level chosen in mode 1
// unchanged.
void level_Controller::allbtn_number(int number) { ChooseLevel(keys::CurrentLevel, number, Delay()); }
void level_Controller::mode2levelbtn(int modeno) { ChooseLevel(keys::CurrentLevel2, modeno, snowDelay()); }
void level_Controller::mode3levelbtn(int desno) { ChooseLevel(keys::CurrentLevel3, desno, desertDelay()); }
void level_Controller::mode4levelbtn(int Mounno) {
  ChooseLevel(keys::CurrentLevel4, Mounno, mountainDelay());
}

void level_Controller::Back() {
  menu::Play(btnclick);
  scenes().LoadScene("ModeScene");
}

// The four launches differ only in the scene they end in.
DelayedSequence level_Controller::Delay() { return Launch("junglemode"); }
DelayedSequence level_Controller::snowDelay() { return Launch("SnowMode"); }
DelayedSequence level_Controller::desertDelay() { return Launch("DesertScene"); }
DelayedSequence level_Controller::mountainDelay() { return Launch("MountainScene"); }

// The name is taken by value because the coroutine keeps its own copy across the waits; a
// reference to the caller's temporary string would dangle by the time LoadScene uses it.
DelayedSequence level_Controller::Launch(std::string scene) {
  co_await Wait(1);
  AdsManager::Instance().ShowAdmobInterstitial();
  // Shown before adLoading is hidden, so one of the two panels is up throughout.
  menu::SetActive(loadingpannel, true);
  AdsManager::Instance().ShowBanner_BottomLeft();
  AdsManager::Instance().ShowBanner_BottomRight();
  menu::SetActive(adLoading, false);
  co_await Wait(2);
  scenes().LoadScene(scene);
}

}  // namespace bp
