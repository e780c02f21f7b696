/*
 * Every mode button funnels into ChooseMode, which saves the button's number under keys::Mode and
 * then loads the level list, where level_Controller reads that key to pick its panel. The back
 * button returns to the MainMode scene and leaves the stored mode as it was; the two link buttons
 * open a page without changing scene.
 */
#include "game/menus/Mode_Controller.hpp"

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

BP_REGISTER_SCRIPT(Mode_Controller);

void Mode_Controller::Describe(ScriptInfo& s) {
  s.Field("btnmusic", &Mode_Controller::btnmusic);
  s.Field("busadurl", &Mode_Controller::busadurl);
  s.Field("bikestuntsurl", &Mode_Controller::bikestuntsurl);
  s.Handler("Modebtn1", &Mode_Controller::Modebtn1);
  s.Handler("Modebtn2", &Mode_Controller::Modebtn2);
  s.Handler("Modebtn3", &Mode_Controller::Modebtn3);
  s.Handler("Modebtn4", &Mode_Controller::Modebtn4);
  s.Handler("backbtn", &Mode_Controller::backbtn);
  s.Handler("busad", &Mode_Controller::busad);
  s.Handler("bikestunts", &Mode_Controller::bikestunts);
}

void Mode_Controller::Start() {
  // Back to normal speed, whatever rate the clock was left at before this scene.
  clock().timeScale = 1;
  audio().volume = progress().Get(keys::SoundValue);
  AdsManager::Instance().ShowBanner_TopLeft();
  AdsManager::Instance().ShowBanner_TopRight();
}

void Mode_Controller::ChooseMode(int mode) {
  menu::Play(btnmusic);
  // Stored before the scene change, since the next scene's Start depends on it: Modebtn3 stores 3,
  // and mode3pannel opens.
  progress().Set(keys::Mode, mode);
  scenes().LoadScene("levelselection");
}

void Mode_Controller::Modebtn1() { ChooseMode(1); }
void Mode_Controller::Modebtn2() { ChooseMode(2); }
void Mode_Controller::Modebtn3() { ChooseMode(3); }
void Mode_Controller::Modebtn4() { ChooseMode(4); }

void Mode_Controller::backbtn() {
  menu::Play(btnmusic);
  scenes().LoadScene("MainMode");
}

void Mode_Controller::busad() { links().Open(busadurl); }
void Mode_Controller::bikestunts() { links().Open(bikestuntsurl); }

}  // namespace bp
