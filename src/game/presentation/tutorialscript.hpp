// The first-level tutorial: four hands shown one after another over the driving controls.
// Each hand freezes the game until it is tapped, or until the control it points at is used
// from any input (keys, gamepad); the next comes 4 seconds of game time later.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class tutorialscript : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;  // a shown hand is answered by its control's action

  // --- button handlers
  void buttonpressed();  // a hand was tapped
  void closetut();       // the tutorial is closed

  // --- delayed sequences
  DelayedSequence Delayfirsthand();
  DelayedSequence Delaynextmove();

  std::vector<Ref<SceneObject>> allbutton;  // the hands, in order; 0..3 are used
  // Per hand, the driving action that answers it besides a tap: "steer", "throttle" or
  // "brake"; anything else (the camera button) only a tap answers.
  std::vector<std::string> answers;
  Ref<SceneObject> lasthand;
  int counter = 0;  // the current hand

 private:
  void ShowHand();  // the hand at counter, and the game frozen
};

}  // namespace bp
