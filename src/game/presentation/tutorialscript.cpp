/*
 * Shows one hand at a time, chosen by counter. A delayed sequence reveals the hand and freezes
 * game time; using the matching control, or the button handler, hides it, restarts time and queues
 * the next.
 */
#include "game/presentation/tutorialscript.hpp"

#include <cmath>

#include "engine/GameClock.hpp"
#include "engine/Input.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(tutorialscript);

namespace {

SceneObject* Hand(const std::vector<Ref<SceneObject>>& hands, int k) {
  if (k < 0 || size_t(k) >= hands.size()) return nullptr;
  return hands[size_t(k)].get();
}

}  // namespace

void tutorialscript::Describe(ScriptInfo& s) {
  s.Field("allbutton", &tutorialscript::allbutton);
  s.Field("answers", &tutorialscript::answers);
  s.Field("lasthand", &tutorialscript::lasthand);
  s.Field("counter", &tutorialscript::counter);
  s.Handler("buttonpressed", &tutorialscript::buttonpressed);
  s.Handler("closetut", &tutorialscript::closetut);
}

void tutorialscript::Start() {
  StartSequence(Delayfirsthand());
}

void tutorialscript::ShowHand() {
  if (SceneObject* hand = Hand(allbutton, counter)) hand->SetActive(true);
  clock().timeScale = 0;
}

void tutorialscript::Update() {
  SceneObject* hand = Hand(allbutton, counter);
  // Controls count only while the current hand is showing, so driving during a wait skips nothing.
  // A hand without an answer entry can be dismissed only through the button handler.
  if (!hand || !hand->activeSelf() || counter < 0 || size_t(counter) >= answers.size()) return;
  const std::string& action = answers[size_t(counter)];
  const Input& in = input();
  constexpr float kUsed = 0.1f;  // past a resting stick or trigger
  bool used = (action == "throttle" && in.throttle > kUsed) ||
              (action == "brake" && (in.brake > kUsed || in.throttle < -kUsed)) ||
              (action == "steer" && std::fabs(in.steer) > kUsed);
  if (used) buttonpressed();
}

DelayedSequence tutorialscript::Delayfirsthand() {
  co_await Wait(3.0f);
  ShowHand();
}

DelayedSequence tutorialscript::Delaynextmove() {
  co_await Wait(4.0f);
  ShowHand();
}

void tutorialscript::buttonpressed() {
  // Time has to run again before the next hand's wait, which counts game time and would not elapse
  // while frozen.
  clock().timeScale = 1;
  if (SceneObject* hand = Hand(allbutton, counter)) hand->SetActive(false);
  // Counting from 0, presses at 0, 1 and 2 each queue another hand; the press at 3 only hides the
  // fourth.
  if (counter <= 2) {
    counter += 1;
    StartSequence(Delaynextmove());
  }
}

void tutorialscript::closetut() {
  // Deactivating the overlay also ends a wait still pending: its hand never shows.
  object().SetActive(false);
  if (lasthand) lasthand->SetActive(false);
  // A hand on show has frozen the game, so closing must release it.
  clock().timeScale = 1;
}

}  // namespace bp
