/*
 * Runs one parking level from its start to a single result, then leads to another scene. Start
 * places the saved vehicle and starts the countdown; Update turns a raised mode flag or an expired
 * countdown into a result, and flagtrueonce lets only the first through. The pause and result
 * handlers take the vehicle away at once and leave ad and freeze to timed sequences. Buttons can
 * be pressed while these wait, so tickets call off a pending freeze and leaving_ blocks a second
 * exit sequence.
 */
#include "game/level/ParkingController.hpp"

#include <cstdio>

#include "game/ads/AdsManager.hpp"
#include "engine/GameClock.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

namespace {

void Show(const Ref<SceneObject>& o) {
  if (o) o->SetActive(true);
}
void Hide(const Ref<SceneObject>& o) {
  if (o) o->SetActive(false);
}
AdsManager& Ads() {
  return AdsManager::Instance();
}

}  // namespace

void ParkingController::DescribeMode(ScriptInfo& s, const ParkingMode& mode) {
  using C = ParkingController;
  s.Field("pausepannel", &C::pausepannel);
  s.Field("compannel", &C::compannel);
  s.Field("failpannel", &C::failpannel);
  s.Field("allcontrollbtnspannel", &C::allcontrollbtnspannel);
  s.Field("cameraobject", &C::cameraobject);
  s.Field("steerinimageglow", &C::steerinimageglow);
  s.Field("leftrigfhtimageglow", &C::leftrigfhtimageglow);
  s.Field("settingPannel", &C::settingPannel);
  s.Field("nextbutton", &C::nextbutton);
  s.Field("nextformode", &C::nextformode);
  // Index i must hold g(i+1), the name built below. A mode with levelObjectFields 4 registers g1
  // to g4; a count above 5 would read past the array.
  Ref<SceneObject> C::*const levelObjects[] = {&C::g1, &C::g2, &C::g3, &C::g4, &C::g5};
  for (int i = 0; i < mode.levelObjectFields; ++i)
    s.Field("g" + std::to_string(i + 1), levelObjects[i]);
  s.Field("allcameras", &C::allcameras);
  s.Field("adLoading", &C::adLoading);
  s.Field("loadingpannel", &C::loadingpannel);
  s.Static("failfalg", mode.failfalg);
  s.Static("comflag", mode.comflag);
  s.Runtime("flagtrueonce", &C::flagtrueonce);
  s.Field("playerspawnpos", &C::playerspawnpos);
  s.Field("all_levles", &C::all_levles);
  s.Field("allcars", &C::allcars);
  if (mode.appliesControlScheme) s.Field("Canvaobject", &C::Canvaobject);
  s.Field("tutorialcanavas", &C::tutorialcanavas);
  s.Runtime("playercar", &C::playercar);
  s.Field("soundslider", &C::soundslider);
  s.Field("TimeDisplay", &C::TimeDisplay);
  s.Field("alltimes", &C::alltimes);
  s.Runtime("TimeOver", &C::TimeOver);

  s.Handler("FailMethod", &C::FailMethod);
  s.Handler("CompleteMethod", &C::CompleteMethod);
  s.Handler("nextbtn", &C::nextbtn);
  s.Handler("nextformodeMethod", &C::nextformodeMethod);
  s.Handler("pausebtn", &C::pausebtn);
  s.Handler("resumebtn", &C::resumebtn);
  s.Handler("homebtn", &C::homebtn);
  s.Handler("replay", &C::replay);
  s.Handler("levelsbtn", &C::levelsbtn);
  s.Handler("steering", &C::steering);
  s.Handler("leftright", &C::leftright);
  s.Handler("Setting", &C::Setting);
  s.Handler("crosssettingpannel", &C::crosssettingpannel);
}

// --- the run

void ParkingController::Awake() {
  // The flags outlive scenes: one left raised after an earlier run had its result (a
  // completion that lost to a failure in the same frame, a contact after the result) must
  // not decide this run.
  *mode_.failfalg = false;
  *mode_.comflag = false;
}

void ParkingController::Start() {
  // replay() loads the scene again without touching a clock that a pause or fail panel froze, so
  // the new run has to restart it here.
  clock().timeScale = 1;
  if (mode_.appliesControlScheme && Canvaobject) {
    if (auto* controls = Canvaobject->Get<DrivingControls>())
      controls->SwitchScheme(progress().Get(keys::ControlType));
  }

  playercar = ChosenVehicle();
  Show(playercar);

  // L indexes three parallel lists. It is 0 even when the scene has no level 0, so levelThere
  // guards each of those lookups.
  const int L = ChosenLevel();
  const bool levelThere = LevelInScene(L);
  if (levelThere && playercar && playerspawnpos[L]) {
    playercar->SetPosition(playerspawnpos[L]->position());
    playercar->SetRotation(playerspawnpos[L]->rotation());
  }
  if (levelThere) Show(all_levles[L]);

  float volume = progress().Get(keys::SoundValue);
  // The slider takes the saved volume before the first Update, which would otherwise write the
  // slider's own value over it.
  if (soundslider) soundslider->SetValue(volume);
  audio().volume = volume;

  if (L == 0 && progress().Get(keys::Tutorial) == 0) {
    Show(tutorialcanavas);
    progress().Set(keys::Tutorial, 1);
  }

  // Levels past the table's ten entries activate nothing. In kJungleMode level 0 has G3 | G4 = 4 +
  // 8 = 12, so the loop finds bits 2 and 3 set and shows g3 and g4.
  const uint8_t objects = L < int(mode_.levelObjects.size()) ? mode_.levelObjects[L] : 0;
  const Ref<SceneObject>* g[] = {&g1, &g2, &g3, &g4, &g5};
  for (int i = 0; i < 5; ++i)
    if (objects & (1 << i)) Show(*g[i]);

  if (levelThere) StartSequence(LevelTimeDisplay(alltimes[L]));

  Ads().HideAdmobBanner_BottomLeft();
  Ads().HideAdmobBanner_BottomRight();
  Ads().HideAdmobBanner_TopRight();
}

void ParkingController::Update() {
  if (soundslider) {
    float volume = soundslider->value;
    audio().volume = volume;
    progress().Set(keys::SoundValue, volume);
  }
  // Failure first: when both results arrive in the same frame the run fails.
  if ((*mode_.failfalg || TimeOver) && flagtrueonce) {
    // Lowered before the handler runs, so nothing later can bring a second result. The countdown
    // keeps running after a completion, and its TimeOver is ignored because of this latch.
    flagtrueonce = false;
    *mode_.failfalg = false;
    Invoke("FailMethod", 0);
  }
  if (*mode_.comflag && flagtrueonce) {
    flagtrueonce = false;
    *mode_.comflag = false;
    // The unlock and the cash are booked by CompleteMethod after this delay of 3, not at the
    // contact.
    Invoke("CompleteMethod", 3);
  }
}

void ParkingController::FailMethod() {
  if (mode_.panelsBeforeFreeze) Show(failpannel);
  Hide(allcontrollbtnspannel);
  HideVehicle();
  StartSequence(DelayF());
  Show(adLoading);
}

void ParkingController::CompleteMethod() {
  Hide(allcontrollbtnspannel);
  const int level = CurrentLevel();
  const int open = progress().Get(mode_.unlockedLevelKey);
  // Only finishing the highest open level opens another, and never one past the last: with ten
  // levels, finishing 3 with 3 open saves 4, while 9 with 9 open stays because 9 < 9 is false.
  if (level == open && open < int(all_levles.size()) - 1)
    progress().Set(mode_.unlockedLevelKey, open + 1);
  progress().Set(keys::TotalCash, progress().Get(keys::TotalCash) + 500);
  // Index 9 is the tenth level; its panel offers nextformode in place of the next button.
  if (level == 9) {
    Hide(nextbutton);
    Show(nextformode);
  }
  HideVehicle();
  StartSequence(DelayC());
  Show(adLoading);
}

// --- buttons

void ParkingController::nextbtn() {
  if (leaving_) return;  // already on the way to the next level or the menu
  // The scene loads 3.5 s after the press; without this latch a second press in that time would
  // raise the saved level again.
  leaving_ = true;
  CancelPendingFreezes();
  Ads().HideAdmobBanner_BottomLeft();
  clock().timeScale = 1;
  log().Info("ddddddddddddddddddddddddd..............");
  if (progress().Get(mode_.unlockedLevelKey) <= int(all_levles.size()) - 1) {
    log().Info("nextispressseddddddddddddddddddddddddddd..............");
    progress().Set(mode_.currentLevelKey, CurrentLevel() + 1);
  }
  StartSequence(DelayN());
}

void ParkingController::nextformodeMethod() {
  Ads().HideAdmobBanner_BottomLeft();
  clock().timeScale = 1;
  scenes().LoadScene("ModeScene");
}

void ParkingController::pausebtn() {
  if (mode_.panelsBeforeFreeze) Show(pausepannel);
  Hide(allcontrollbtnspannel);
  StartSequence(DelayP());  // the run, its countdown included, goes on until the freeze
  Show(adLoading);
  HideVehicle();
}

void ParkingController::resumebtn() {
  CancelPendingPause();
  Ads().HideAdmobBanner_BottomLeft();
  clock().timeScale = 1;
  Hide(pausepannel);
  // Once the run has its result, only what belongs to the result's panel comes back: its
  // sequence goes on (and freezes the game if it is the fail panel), nothing is drivable.
  if (!flagtrueonce) return;
  Show(allcontrollbtnspannel);
  Show(playercar);
  Show(allcameras);
  Hide(cameraobject);
}

void ParkingController::homebtn() {
  if (leaving_) return;
  leaving_ = true;
  CancelPendingFreezes();
  // The waits in DelayHome run on game time, so on a clock still frozen by a panel they would not
  // end.
  clock().timeScale = 1;
  Ads().HideAdmobBanner_BottomLeft();
  StartSequence(DelayHome());
}

void ParkingController::replay() {
  Ads().HideAdmobBanner_BottomLeft();
  scenes().LoadScene(mode_.scene);
}

void ParkingController::levelsbtn() {
  Ads().HideAdmobBanner_BottomLeft();
  scenes().LoadScene("levelselection");
}

void ParkingController::steering() {
  Show(steerinimageglow);
  Hide(leftrigfhtimageglow);
}

void ParkingController::leftright() {
  Show(leftrigfhtimageglow);
  Hide(steerinimageglow);
}

void ParkingController::Setting() {
  Show(settingPannel);
}

void ParkingController::crosssettingpannel() {
  Hide(settingPannel);
}

// --- sequences

DelayedSequence ParkingController::LevelTimeDisplay(int time) {
  int r = time;
  for (;;) {
    // Checked before the wait, so a time of 0 or less ends the countdown at once. A time of 2
    // shows 00:01, then 00:00 a second later, and sets TimeOver one more second on.
    if (r <= 0) {
      if (TimeDisplay) TimeDisplay->text = "00:00";
      TimeOver = true;
      co_return;
    }
    --r;
    if (TimeDisplay) TimeDisplay->text = FormatTimeLeft(r);
    co_await Wait(1);
  }
}

DelayedSequence ParkingController::DelayP() { return FreezeBehindAd(pausepannel, &pauseTicket_, true); }

DelayedSequence ParkingController::DelayF() {
  return FreezeBehindAd(failpannel, &failTicket_, mode_.failBannerWithPanel);
}

DelayedSequence ParkingController::FreezeBehindAd(Ref<SceneObject> panel, const int* ticket,
                                                  bool bannerWithPanel) {
  // ticket is a pointer so that bumps made during the waits are seen here. Started at 0, a resume
  // under panelsBeforeFreeze makes it 1 and the next test ends the sequence; the next pause starts
  // with 1 and runs through.
  const int mine = *ticket;
  co_await Wait(1);
  if (mine != *ticket) co_return;
  Ads().ShowAdmobInterstitial();
  if (!bannerWithPanel) Ads().ShowBanner_BottomLeft();
  co_await Wait(0.5f);
  if (mine != *ticket) co_return;
  if (bannerWithPanel) Ads().ShowBanner_BottomLeft();
  Hide(adLoading);
  Show(panel);
  // Last, because the waits above run on this clock.
  clock().timeScale = 0;
}

// Never freezes the clock, so it has no ticket and a leaving button does not call it off.
DelayedSequence ParkingController::DelayC() {
  co_await Wait(1);
  Ads().ShowAdmobInterstitial();
  co_await Wait(0.5f);
  Ads().ShowBanner_BottomLeft();
  Hide(adLoading);
  Show(compannel);
}

DelayedSequence ParkingController::DelayN() { return LeaveBehindAd(mode_.scene, true); }

DelayedSequence ParkingController::DelayHome() { return LeaveBehindAd("MainMenu", false); }

// scene is taken by value because the coroutine outlives the call: both callers build a temporary
// string, and a reference to it would dangle after the first wait.
DelayedSequence ParkingController::LeaveBehindAd(std::string scene, bool topBanners) {
  co_await Wait(0.5f);
  Ads().ShowAdmobInterstitial();
  Show(loadingpannel);
  co_await Wait(1);
  Ads().ShowBanner_BottomLeft();
  Ads().ShowBanner_BottomRight();
  if (topBanners) {
    Ads().ShowBanner_TopLeft();
    Ads().ShowBanner_TopRight();
  }
  co_await Wait(2);
  scenes().LoadScene(scene);
}

std::string ParkingController::FormatTimeLeft(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
  return text;
}

// --- helpers

Ref<SceneObject> ParkingController::ChosenVehicle() {
  int vehicle = progress().Get(keys::Vehicle);
  if (vehicle < 0 || vehicle >= int(allcars.size())) {
    log().Warning(std::string(mode_.scene) + ": saved \"vehicle\" " + std::to_string(vehicle) +
                  " is not one of the scene's " + std::to_string(allcars.size()) +
                  " vehicles; starting vehicle 0");
    vehicle = 0;
  }
  // A scene without vehicles yields an empty Ref, which Start, Show and Hide accept.
  return vehicle < int(allcars.size()) ? allcars[vehicle] : Ref<SceneObject>{};
}

int ParkingController::ChosenLevel() {
  int saved = progress().Get(mode_.currentLevelKey);
  // Only logs: CurrentLevel makes the fallback, so completion and the next button work on the same
  // level as Start.
  if (!LevelInScene(saved)) {
    log().Warning(std::string(mode_.scene) + ": saved \"" + std::string(mode_.currentLevelKey.name) + "\" " +
                  std::to_string(saved) + " is not one of the scene's levels; starting level 0");
    if (!LevelInScene(0)) log().Error(std::string(mode_.scene) + ": the scene has no level 0");
  }
  return CurrentLevel();
}

// The shortest of the three lists sets the number of levels: with 10, 10 and 9 entries level 9 is
// not in the scene.
bool ParkingController::LevelInScene(int level) const {
  return level >= 0 && level < int(playerspawnpos.size()) && level < int(all_levles.size()) &&
         level < int(alltimes.size());
}

int ParkingController::CurrentLevel() {
  int level = progress().Get(mode_.currentLevelKey);
  return LevelInScene(level) ? level : 0;
}

void ParkingController::HideVehicle() {
  Hide(playercar);
  Hide(allcameras);
  Show(cameraobject);
}

// Only where the pause and fail panels are up before their freeze can their buttons beat it.
void ParkingController::CancelPendingPause() {
  if (!mode_.panelsBeforeFreeze) return;
  ++pauseTicket_;
  // The overlay stays while a result's panel is still on its way.
  if (flagtrueonce) Hide(adLoading);
}

void ParkingController::CancelPendingFreezes() {
  if (!mode_.panelsBeforeFreeze) return;
  // Bumps both, since either a pause or a fail sequence may still be waiting under the panel being
  // left.
  ++pauseTicket_;
  ++failTicket_;
  Hide(adLoading);
}

}  // namespace bp
