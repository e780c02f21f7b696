/*
 * Runs the main menu from a table: All_mainbtnController looks up the button's name in
 * kMainButtons and calls its action, while loadscene and the ad handlers act directly. Start fills
 * in missing settings and brings the slider and the control-scheme glows in line with the saved
 * progress. From then on Update copies the slider to the volume and the store each frame. The exit
 * dialogue and the asynchronous scene loads take several frames, so they run as coroutines through
 * StartSequence.
 */
#include "game/menus/Main_Controller.hpp"

#include <string_view>

#include "game/ads/AdsManager.hpp"
#include "game/menus/MenuUi.hpp"
#include "engine/GameClock.hpp"
#include "engine/Links.hpp"
#include "engine/Input.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(Main_Controller);

void Main_Controller::Describe(ScriptInfo& s) {
  s.Field("adLoading", &Main_Controller::adLoading);
  s.Field("exitpannel", &Main_Controller::exitpannel);
  s.Field("settingpannel", &Main_Controller::settingpannel);
  s.Field("steeringglow", &Main_Controller::steeringglow);
  s.Field("leftrightglow", &Main_Controller::leftrightglow);
  s.Field("loadingPanel", &Main_Controller::loadingPanel);
  s.Field("btnclicksound", &Main_Controller::btnclicksound);
  s.Field("soundslider", &Main_Controller::soundslider);
  s.Field("privacyurl", &Main_Controller::privacyurl);
  s.Field("rateusurl", &Main_Controller::rateusurl);
  s.Field("moregamesurl", &Main_Controller::moregamesurl);
  s.Field("busadurl", &Main_Controller::busadurl);
  s.Field("armybusadurl", &Main_Controller::armybusadurl);
  s.Field("carparkadurl", &Main_Controller::carparkadurl);
  s.Field("truckadurl", &Main_Controller::truckadurl);
  s.Handler("All_mainbtnController", &Main_Controller::All_mainbtnController);
  s.Handler("loadscene", &Main_Controller::loadscene);
  s.Handler("busad", &Main_Controller::busad);
  s.Handler("armybusad", &Main_Controller::armybusad);
  s.Handler("carparkad", &Main_Controller::carparkad);
  s.Handler("truckad", &Main_Controller::truckad);
}

void Main_Controller::Start() {
  clock().timeScale = 1;
  // The volume and the control scheme get their defaults only on a store that never held
  // them: a slider the player left at zero and the left/right scheme (0) are choices to keep.
  if (!progress().Has(keys::SoundValue)) progress().Set(keys::SoundValue, 1.0f);
  // The slider must take the stored value here, because Update writes the slider back to the
  // store: left at its scene value, it would overwrite the player's volume.
  if (soundslider) soundslider->SetValue(progress().Get(keys::SoundValue));
  if (!progress().Has(keys::ControlType)) progress().Set(keys::ControlType, 2);
  // The settings panel shows the stored scheme: 0 left/right, any other the steering wheel.
  const bool leftRight = progress().Get(keys::ControlType) == 0;
  menu::SetActive(steeringglow, !leftRight);
  menu::SetActive(leftrightglow, leftRight);
  // Cash spent down to nothing comes back as the starting allowance.
  if (progress().Get(keys::TotalCash) == 0) progress().Set(keys::TotalCash, 100);
  AdsManager::Instance().HideAdmobBanner_BottomLeft();
  AdsManager::Instance().HideAdmobBanner_BottomRight();
  AdsManager::Instance().ShowBanner_TopLeft();
  AdsManager::Instance().ShowBanner_TopRight();
}

void Main_Controller::Update() {
  // Without a slider, neither the volume nor the stored value is touched here.
  if (!soundslider) return;
  audio().volume = soundslider->value;
  progress().Set(keys::SoundValue, soundslider->value);
}

namespace {

struct MainButton {
  std::string_view name;
  // A lambda without captures converts to a plain function pointer, which lets the table be
  // constexpr. The menu therefore comes in as an argument, and the actions can use only its public
  // members.
  void (*action)(Main_Controller&);
};

// The fifteen buttons of the menu, each calling All_mainbtnController with its own name.
constexpr MainButton kMainButtons[] = {
    {"setting", [](Main_Controller& m) { menu::SetActive(m.settingpannel, true); }},
    {"cross", [](Main_Controller& m) { menu::SetActive(m.settingpannel, false); }},
    {"exit",
     [](Main_Controller& m) {
       // The exit panel does not open yet: Delay opens it and takes this loading panel away.
       menu::SetActive(m.adLoading, true);
       m.StartSequence(m.Delay());
     }},
    {"missions",
     [](Main_Controller& m) {
       menu::SetActive(m.loadingPanel, true);
       m.StartSequence(m.loadsceneleve("garage"));
     }},
    {"store", [](Main_Controller& m) { m.StartSequence(m.loadsceneleve("Gun Selection")); }},
    {"soundon",
     [](Main_Controller& m) {
       m.audio().volume = 1;
       // 0 means sound on and 1 means muted, the sense in which the shop's Start reads this key.
       m.progress().Set(keys::Music, 0);
     }},
    {"soundoff",
     [](Main_Controller& m) {
       m.audio().volume = 0;
       m.progress().Set(keys::Music, 1);
     }},
    {"yes", [](Main_Controller& m) { m.scenes().Quit(); }},
    {"no",
     [](Main_Controller& m) {
       // Delay brings up a bottom-left banner with the exit panel, so both are put away together.
       AdsManager::Instance().HideAdmobBanner_BottomLeft();
       menu::SetActive(m.exitpannel, false);
     }},
    {"oksetting", [](Main_Controller& m) { menu::SetActive(m.settingpannel, false); }},
    {"steering",
     [](Main_Controller& m) {
       menu::SetActive(m.steeringglow, true);
       menu::SetActive(m.leftrightglow, false);
       // Start lights the same glow again from this value on the next visit.
       m.progress().Set(keys::ControlType, 2);
     }},
    {"leftright",
     [](Main_Controller& m) {
       menu::SetActive(m.leftrightglow, true);
       menu::SetActive(m.steeringglow, false);
       m.progress().Set(keys::ControlType, 0);
     }},
    {"privacy", [](Main_Controller& m) { m.links().Open(m.privacyurl); }},
    {"rateus", [](Main_Controller& m) { m.links().Open(m.rateusurl); }},
    {"moregames", [](Main_Controller& m) { m.links().Open(m.moregamesurl); }},
};

}  // namespace

void Main_Controller::All_mainbtnController(std::string btnname) {
  // Played before the lookup, so a name that is not in the table still clicks.
  menu::Play(btnclicksound);
  for (const MainButton& b : kMainButtons) {
    if (b.name == btnname) {
      b.action(*this);
      return;
    }
  }
}

// Loads at once, with no loading panel and no waiting coroutine, unlike "missions".
void Main_Controller::loadscene(std::string levelname) { scenes().LoadScene(levelname); }

void Main_Controller::busad() { links().Open(busadurl); }
void Main_Controller::armybusad() { links().Open(armybusadurl); }
void Main_Controller::carparkad() { links().Open(carparkadurl); }
void Main_Controller::truckad() { links().Open(truckadurl); }

// The interstitial is requested after the first wait of 1 second; after another 0.5 the banner is
// shown and the exit panel replaces the loading panel. The waits let the menu keep running in
// between.
DelayedSequence Main_Controller::Delay() {
  co_await Wait(1);
  AdsManager::Instance().ShowAdmobInterstitial();
  co_await Wait(0.5f);
  AdsManager::Instance().ShowBanner_BottomLeft();
  menu::SetActive(adLoading, false);
  menu::SetActive(exitpannel, true);
}

// The name is taken by value so that the coroutine's frame owns it: a reference to the temporary
// string made from "garage" would dangle once the caller's statement ended.
DelayedSequence Main_Controller::loadsceneleve(std::string scenename) {
  // The shared pointer lives in the coroutine's frame and keeps the load's state alive while
  // isDone is polled once a frame.
  std::shared_ptr<AsyncLoad> load = scenes().LoadSceneAsync(scenename);
  while (!load->isDone) co_await NextFrame();
}

}  // namespace bp
