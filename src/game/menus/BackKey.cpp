#include "game/menus/BackKey.hpp"

#include <string_view>

#include "engine/Host.hpp"

namespace bp {

namespace {

struct BackBinding {
  std::string_view handler;
  std::string_view arg;  // "" for a handler without one
};

// In order: the first one a player could press now is the way back.
constexpr BackBinding kBackButtons[] = {
    // a panel over the screen closes
    {"All_mainbtnController", "cross"},
    {"All_mainbtnController", "no"},
    {"crosssettingpannel", ""},
    {"BckFromSettings", ""},
    // a pause panel resumes
    {"resumebtn", ""},
    {"Resume", ""},
    // driving: the level pauses
    {"pausebtn", ""},
    {"Pause", ""},
    // the screen's own back
    {"Button_Click", "back"},
    {"Back", ""},
    {"backbtn", ""},
    {"BackToGarage", ""},
    // the main menu asks to leave the game
    {"All_mainbtnController", "exit"},
};

bool Matches(const ClickBinding& cb, const BackBinding& b) {
  if (cb.handler != b.handler) return false;
  if (b.arg.empty()) return cb.arg == ClickBinding::Arg::None;
  return cb.arg == ClickBinding::Arg::String && cb.stringArg == b.arg;
}

}  // namespace

SceneObject* BackButton(Host& host) {
  std::vector<SceneObject*> buttons = host.PressableButtons();
  for (const BackBinding& b : kBackButtons)
    for (SceneObject* o : buttons)
      for (const ClickBinding& cb : o->Get<Button>()->onClick)
        if (Matches(cb, b)) return o;
  return nullptr;
}

void InstallBackKey(Host& host) {
  host.backKey = [](Host& h) {
    SceneObject* button = BackButton(h);
    if (button) h.ClickButton(button->handle());
    return button != nullptr;
  };
}

}  // namespace bp
