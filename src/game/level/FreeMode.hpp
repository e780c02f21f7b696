// Free drive: the chosen vehicle against a countdown that pick-ups extend, with the pause,
// settings and fail panels. The countdown is a chain of one-second ticks; time up shows the
// fail panel, then an interstitial, and freezes the game.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class FreeMode : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;  // the settings' volume slider acts at once and is kept

  // --- button handlers
  void Pause();            // overlay, then the pause panel, an interstitial and a frozen game
  void Resume();           // back to driving; also cancels a pause still on its way
  void Setting();          // settings panel, game frozen at once
  void BckFromSettings();  // settings closed, game running
  void steering();         // steering marker on (the marker only)
  void leftright();        // left/right marker on (the marker only)
  void Reply();            // this scene again, by build position
  void More();             // the maker's page in the app store
  void Home();             // the scene at build position 1

  // --- delayed sequences
  DelayedSequence TimerDisplay(int time);         // one tick of the countdown, showing time
  DelayedSequence ShowPanel(std::string action);  // "P" pause or "F" fail panel, then the ad

  // The vehicle free drive drives: the saved one, or vehicle 0 if the saved one is not in
  // `player` (with a warning when asked).
  Ref<SceneObject> DrivenVehicle(bool warn = false);

  // "m:s" with whole minutes and seconds, no leading zeros: 65 reads 1:5.
  static std::string TimeText(int time);

  std::vector<Ref<SceneObject>> player;  // drivable vehicles by saved "vehicle" index
  Ref<SceneObject> settingsPanel;
  Ref<SceneObject> adLoading;
  Ref<SceneObject> failPanel;
  Ref<SceneObject> pausePanel;
  Ref<SceneObject> loadingPanel;
  Ref<SceneObject> steeringActive;
  Ref<SceneObject> touchActive;
  int totalSeconds = 0;  // seconds left; the scene sets the start
  Ref<TextLabel> timer;
  Ref<Slider> soundSlider;
  std::string moreLink;  // the maker's developer page

 private:
  bool pausePending_ = false;  // a Pause() whose panel or freeze has not come yet
  int pauseTicket_ = 0;        // moves on when Resume() cancels that pause
};

}  // namespace bp
