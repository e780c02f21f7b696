// Draws the swept path of the player's vehicle on the ground while the guide is on (the PATH
// switch on screen, or its key, V by default): where the outer front corner and the inner rear
// wheel will go at the present steering angle, in the direction of the present gear.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;
class Overlay;
class ParkingController;

class SweptPathGuide : public Behaviour {
 public:
  static constexpr float kAhead = 14;  // metres of the path drawn

  Ref<SceneObject> controller;  // the object carrying the mode's controller
  Ref<SceneObject> toggle;      // the on-screen switch (a Toggle)
  bool on = false;

  static void Describe(ScriptInfo& s);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void sweptpath();  // the switch was pressed

 private:
  Overlay* overlay_ = nullptr;
  ParkingController* pc_ = nullptr;
};

}  // namespace bp
