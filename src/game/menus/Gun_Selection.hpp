// The vehicle shop (both vehicle screens): one vehicle model at a time, left and right through
// all of them; an unowned one shows its price and a buy button, an owned one the "next" button
// that stores it as the chosen vehicle. The weapon words are the names the scenes use.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class Gun_Selection : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  // --- button handlers
  void Button_Click(std::string button);  // "left", "right", "next", "back", "ok"; others ignored
  void UnLock_Gun();                      // buy the vehicle on show
  void noCashHide();                      // close the no-cash dialogue
  void Show_Rewarded_Video();             // wired in scenes; grants nothing

  // --- steps
  void Hide_All_Guns();
  void Set_Gun_Spec();  // buy state or owned state of the vehicle on show
  void ShowVehicle();   // the model, price and state of vehicle gun_index

  std::vector<Ref<SceneObject>> guns;  // vehicle models; index = saved "vehicle" number
  std::vector<int> gun_prices;         // one per vehicle; element 0 is never charged
  Ref<TextLabel> pricetext;
  Ref<TextLabel> total_cash;
  Ref<Button> nextBtn;
  Ref<SceneObject> gunprice;
  Ref<SceneObject> buybtn;
  Ref<SceneObject> noCashDialogue;
  Ref<SceneObject> Loading_Pannel;
  int gun_index = 0;  // the vehicle on show

 private:
  void ShowPrice();
  int Price(int index) const;
  SceneObject* Model(int index) const;
};

}  // namespace bp
