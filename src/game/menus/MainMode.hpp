// The play-style chooser: free drive by day or by night, or parking. Leaves the clock and the
// banners as it finds them.
#pragma once

#include <string>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class MainMode : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;

  // --- button handlers
  void FreeMode();      // show the day/night choice
  void Back();          // back to the free-drive/parking choice
  void ParkingMode();   // on to the parking-mode chooser
  void DayMode();       // free drive by day
  void NightMode();     // free drive by night
  void BackToGarage();
  void Ad(std::string url);  // a cross-promotion link set on the button

  Ref<SceneObject> mainModeSelection;
  Ref<SceneObject> freeModeSelection;
  Ref<SceneObject> loadingPanel;

  static bool isDay;  // read by the gameplay scenes' dressing when they start
};

}  // namespace bp
