// The level play controller shared by the four parking modes: it runs one level from its
// start to its result. Each mode's class (Controller_Script, ModeTwo_Scripts,
// DesertMode_Script, MountainMode_Script) is this controller with its row of the mode table
// (ParkingMode.hpp) and its own static flag pair.
//
//   Start            vehicle at the level's spawn point, level root, volume, tutorial once,
//                    level objects, countdown, three banners hidden
//   Update           volume from the slider; fail test, then complete test, one result a run
//   FailMethod, CompleteMethod   the result, called by name from the frame step
//   LevelTimeDisplay, DelayP, DelayF, DelayC, DelayN, DelayHome   the timed sequences
//   nextbtn ... crosssettingpannel   the buttons of the panels
//
// The rest of src/game/level/: ParkingMode (the four modes' table) and the mode classes that
// use it, ParkingContactRules and the players' contact scripts, CheckpointsScript and
// checkpoints (the checkpoint chain), FreeMode and FreeModePlayer (free drive).
#pragma once

#include <string>
#include <vector>

#include "game/level/ParkingMode.hpp"
#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class ParkingController : public Behaviour {
 public:
  Ref<SceneObject> pausepannel;
  Ref<SceneObject> compannel;
  Ref<SceneObject> failpannel;
  Ref<SceneObject> allcontrollbtnspannel;
  Ref<SceneObject> cameraobject;
  Ref<SceneObject> steerinimageglow;
  Ref<SceneObject> leftrigfhtimageglow;
  Ref<SceneObject> settingPannel;
  Ref<SceneObject> nextbutton;
  Ref<SceneObject> nextformode;
  Ref<SceneObject> g1, g2, g3, g4, g5;
  Ref<SceneObject> allcameras;
  Ref<SceneObject> adLoading;
  Ref<SceneObject> loadingpannel;
  bool flagtrueonce = true;  // the run's result latch: false once a result is taken
  std::vector<Ref<SceneObject>> playerspawnpos;
  std::vector<Ref<SceneObject>> all_levles;
  std::vector<Ref<SceneObject>> allcars;
  Ref<SceneObject> Canvaobject;  // carries the driving controls (mode one only)
  Ref<SceneObject> tutorialcanavas;
  Ref<SceneObject> playercar;  // this run's vehicle, taken from allcars at start
  Ref<Slider> soundslider;
  Ref<TextLabel> TimeDisplay;
  std::vector<int> alltimes;
  bool TimeOver = false;  // set by the countdown when the time limit ran out

  void Awake() override;
  void Start() override;
  void Update() override;

  void FailMethod();
  void CompleteMethod();

  // --- buttons
  void nextbtn();
  void nextformodeMethod();
  void pausebtn();
  void resumebtn();
  void homebtn();
  void replay();
  void levelsbtn();
  void steering();
  void leftright();
  void Setting();
  void crosssettingpannel();

  // --- sequences
  DelayedSequence LevelTimeDisplay(int time);
  DelayedSequence DelayP();
  DelayedSequence DelayF();
  DelayedSequence DelayC();
  DelayedSequence DelayN();
  DelayedSequence DelayHome();

  // "01:59" for 119 seconds left; minutes take more digits from ten minutes on ("10:00").
  static std::string FormatTimeLeft(int seconds);

  const ParkingMode& mode() const { return mode_; }

 protected:
  explicit ParkingController(const ParkingMode& mode) : mode_(mode) {}
  // The fields, handlers and static flags of a mode's class; the mode decides which of
  // Canvaobject and g1..g5 its scenes can set.
  static void DescribeMode(ScriptInfo& s, const ParkingMode& mode);

 private:
  Ref<SceneObject> ChosenVehicle();  // the saved vehicle; vehicle 0, with a warning, if none
  int ChosenLevel();                 // the saved level; level 0, with a warning, if none
  int CurrentLevel();                // the saved level, 0 when it names no level of the scene
  bool LevelInScene(int level) const;
  void HideVehicle();          // vehicle and camera rig away, standby camera on
  void CancelPendingPause();    // resume on a pause panel that is up before its freeze
  void CancelPendingFreezes();  // leaving from a panel that is up before its freeze
  // DelayP and DelayF: 1 s to the interstitial, 0.5 s more to the panel and the freeze; the
  // bottom-left banner with the interstitial or with the panel. Called off when *ticket moves.
  DelayedSequence FreezeBehindAd(Ref<SceneObject> panel, const int* ticket, bool bannerWithPanel);
  // DelayN and DelayHome: 0.5 s to the interstitial and the loading panel, 1 s to the bottom
  // banners (and the top ones), 2 s more to the scene.
  DelayedSequence LeaveBehindAd(std::string scene, bool topBanners);

  const ParkingMode& mode_;
  bool leaving_ = false;  // nextbtn or homebtn has started its way out
  int pauseTicket_ = 0;  // bumped to call off the freeze of a running DelayP
  int failTicket_ = 0;   // bumped to call off the freeze of a running DelayF (leaving only)
};

}  // namespace bp
