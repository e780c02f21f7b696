// The first-level tutorial: four hands shown one after another over the driving controls.
// Each hand freezes the game until it is tapped; the next comes 4 seconds of game time later.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class tutorialscript : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;

  // --- button handlers
  void buttonpressed();  // a hand was tapped
  void closetut();       // the tutorial is closed

  // --- delayed sequences
  DelayedSequence Delayfirsthand();
  DelayedSequence Delaynextmove();

  std::vector<Ref<SceneObject>> allbutton;  // the hands, in order; 0..3 are used
  Ref<SceneObject> lasthand;
  int counter = 0;  // the current hand

 private:
  void ShowHand();  // the hand at counter, and the game frozen
};

}  // namespace bp
