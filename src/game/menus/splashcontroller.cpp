/*
 * Start launches one timed sequence that shows the banners and ends by loading the main menu.
 */
#include "game/menus/splashcontroller.hpp"

#include "game/ads/AdsManager.hpp"
#include "engine/GameClock.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(splashcontroller);

void splashcontroller::Describe(ScriptInfo&) {}

void splashcontroller::Start() {
  clock().timeScale = 1;
  StartSequence(waitnewscene());
}

DelayedSequence splashcontroller::waitnewscene() {
  co_await Wait(1);
  AdsManager::Instance().ShowBanner_TopLeft();
  AdsManager::Instance().ShowBanner_TopRight();
  AdsManager::Instance().ShowBanner_BottomRight();
  AdsManager::Instance().ShowBanner_BottomLeft();
  // With the first wait this makes 7 s, the default duration of SplashProgress; change both
  // together so the bar fills as the scene changes.
  co_await Wait(6);
  scenes().LoadScene("MainMenu");
}

}  // namespace bp
