/*
 * Switches between two panels or loads the next scene. Day and night drives load the same
 * "FreeMode" scene and differ only in isDay, which is static and so outlives this object when the
 * scene changes.
 */
#include "game/menus/MainMode.hpp"

#include "game/menus/MenuUi.hpp"
#include "engine/Links.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(MainMode);

bool MainMode::isDay = false;

void MainMode::Describe(ScriptInfo& s) {
  s.Field("mainModeSelection", &MainMode::mainModeSelection);
  s.Field("freeModeSelection", &MainMode::freeModeSelection);
  s.Field("loadingPanel", &MainMode::loadingPanel);
  s.Static("isDay", &MainMode::isDay);
  s.Handler("FreeMode", &MainMode::FreeMode);
  s.Handler("Back", &MainMode::Back);
  s.Handler("ParkingMode", &MainMode::ParkingMode);
  s.Handler("DayMode", &MainMode::DayMode);
  s.Handler("NightMode", &MainMode::NightMode);
  s.Handler("BackToGarage", &MainMode::BackToGarage);
  s.Handler("Ad", &MainMode::Ad);
}

// Each visit starts from day again, so an earlier night choice is not carried on.
void MainMode::Start() { isDay = true; }

void MainMode::FreeMode() {
  // The two panels change as a pair, so one replaces the other; Back does the reverse.
  menu::SetActive(mainModeSelection, false);
  menu::SetActive(freeModeSelection, true);
}

void MainMode::Back() {
  menu::SetActive(mainModeSelection, true);
  menu::SetActive(freeModeSelection, false);
}

void MainMode::ParkingMode() { scenes().LoadScene("ModeScene"); }

void MainMode::DayMode() {
  isDay = true;
  menu::SetActive(loadingPanel, true);
  scenes().LoadScene("FreeMode");
}

void MainMode::NightMode() {
  // Set before the load is requested, so the new scene finds the choice when it starts.
  isDay = false;
  menu::SetActive(loadingPanel, true);
  scenes().LoadScene("FreeMode");
}

void MainMode::BackToGarage() {
  menu::SetActive(loadingPanel, true);
  scenes().LoadScene("garage");
}

void MainMode::Ad(std::string url) { links().Open(url); }

}  // namespace bp
