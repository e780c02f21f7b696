/*
 * Lists the game's control actions with their default keys and pad inputs, and turns the inputs
 * held and released in a frame into a FrameInput. Driving actions follow what is held; the others
 * fire on release, through the key or button named in their table row. Bindings are plain lists of
 * input names, so ReadControls treats keyboard and pad alike. It adds to the FrameInput instead of
 * resetting it, so several sources can be merged by calling it once for each.
 */
#include "engine/Controls.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/Keys.hpp"
#include "engine/RenderView.hpp"

namespace bp {

namespace {

using Use = ControlAction::Use;
using B = ControlBindings;

// The member pointer ties a row to its list in ControlBindings, so one loop can serve any set of
// bindings. A row with KeyNone and a null button, such as menuUp, adds nothing to the released
// keys or buttons in ReadControls. Row order is also the order in which releases are reported.
const ControlAction kActions[] = {
    {"throttle", "Accelerate", &B::throttle, Use::Drive, KeyNone, nullptr},
    {"reverse", "Brake, then reverse", &B::reverse, Use::Drive, KeyNone, nullptr},
    {"steerLeft", "Steer left", &B::steerLeft, Use::Drive, KeyNone, nullptr},
    {"steerRight", "Steer right", &B::steerRight, Use::Drive, KeyNone, nullptr},
    {"brake", "Brake", &B::brake, Use::Drive, KeyNone, nullptr},
    {"horn", "Horn", &B::horn, Use::Drive, KeyNone, nullptr},
    {"camera", "Change the camera", &B::camera, Use::Press, KeyC, "camerabtn"},
    {"lights", "Lights", &B::lights, Use::Press, KeyP, nullptr},
    {"guide", "Swept-path guide", &B::guide, Use::Press, KeyGuide, nullptr},
    {"pause", "Pause", &B::pause, Use::Press, KeyNone, "pausebtn|Pause"},
    {"menuUp", "Menus: up", &B::menuUp, Use::Menu, KeyNone, nullptr},
    {"menuDown", "Menus: down", &B::menuDown, Use::Menu, KeyNone, nullptr},
    {"menuLeft", "Menus: left, slider down", &B::menuLeft, Use::Menu, KeyNone, nullptr},
    {"menuRight", "Menus: right, slider up", &B::menuRight, Use::Menu, KeyNone, nullptr},
    {"menuPress", "Menus: press", &B::menuPress, Use::Menu, KeyReturn, nullptr},
    {"menuBack", "Back, close an ad", &B::menuBack, Use::Menu, KeyEscape, nullptr},
    {"help", "Controls screen", &B::help, Use::Menu, KeyNone, nullptr},
};

// One match is enough, and an action with no names bound is never on.
bool Bound(const std::vector<std::string>& names, const std::vector<std::string>& keys) {
  for (auto& k : keys)
    for (auto& n : names)
      if (SameKeyName(n, k)) return true;
  return false;
}

}  // namespace

// One key may serve several actions. Releasing Escape matches both pause and menuBack, so it
// reports the pause button and KeyEscape together; Space brakes while held and reports KeyReturn
// when released.
ControlBindings DefaultKeys() {
  ControlBindings b;
  b.throttle = {"Up", "W"};
  b.reverse = {"Down", "S"};
  b.steerLeft = {"Left", "A"};
  b.steerRight = {"Right", "D"};
  b.brake = {"Space"};
  b.horn = {"G"};
  b.camera = {"C"};
  b.lights = {"P"};
  b.guide = {"V"};
  b.pause = {"Escape"};
  b.menuUp = {"Up"};
  b.menuDown = {"Down"};
  b.menuLeft = {"Left"};
  b.menuRight = {"Right"};
  b.menuPress = {"Return", "Keypad Enter", "Space"};
  b.menuBack = {"Escape"};
  b.help = {"H", "F1"};
  return b;
}

// A sign picks one half of a stick axis, so "-leftx" and "+leftx" can steer opposite ways.
ControlBindings DefaultPad() {
  ControlBindings b;
  b.throttle = {"righttrigger"};
  b.reverse = {"lefttrigger"};
  b.steerLeft = {"-leftx", "dpleft"};
  b.steerRight = {"+leftx", "dpright"};
  b.brake = {"x"};
  b.horn = {"y"};
  b.camera = {"rightshoulder"};
  b.lights = {"leftshoulder"};
  b.guide = {"leftstick"};
  b.pause = {"start"};
  b.menuUp = {"dpup"};
  b.menuDown = {"dpdown"};
  b.menuLeft = {"dpleft"};
  b.menuRight = {"dpright"};
  b.menuPress = {"a"};
  b.menuBack = {"b", "start"};
  b.help = {"back"};
  return b;
}

std::span<const ControlAction> ControlActions() { return kActions; }

// The match is exact, case included, unlike SameKeyName; an unknown name gives null.
const ControlAction* FindControlAction(const std::string& name) {
  for (auto& a : kActions)
    if (name == a.name) return &a;
  return nullptr;
}

std::string PadLabel(const std::string& name) {
  static const std::pair<const char*, const char*> kLabels[] = {
      {"a", "A"}, {"b", "B"}, {"x", "X"}, {"y", "Y"}, {"back", "Back"}, {"guide", "Guide"},
      {"start", "Start"}, {"leftstick", "L3"}, {"rightstick", "R3"}, {"leftshoulder", "LB"},
      {"rightshoulder", "RB"}, {"dpup", "D-pad up"}, {"dpdown", "D-pad down"},
      {"dpleft", "D-pad left"}, {"dpright", "D-pad right"}, {"misc1", "Share"},
      {"paddle1", "Paddle 1"}, {"paddle2", "Paddle 2"}, {"paddle3", "Paddle 3"},
      {"paddle4", "Paddle 4"}, {"touchpad", "Touchpad"}, {"lefttrigger", "LT"},
      {"righttrigger", "RT"}};
  for (auto& [raw, label] : kLabels)
    if (name == raw) return label;
  // Half of a stick: "+leftx" is the left stick pushed right, "-lefty" pushed up.
  for (const char* stick : {"left", "right"})
    for (char axis : {'x', 'y'}) {
      std::string bare = std::string(stick) + axis;
      // The length test comes first: it rules out an empty name, for which substr(1) would throw,
      // and guarantees that name[0] exists.
      if (name.size() != bare.size() + 1 || name.substr(1) != bare) continue;
      bool plus = name[0] == '+';
      if (!plus && name[0] != '-') continue;
      // The y axis grows downwards, so plus means down.
      const char* way = axis == 'x' ? (plus ? "right" : "left") : (plus ? "down" : "up");
      return std::string(stick[0] == 'l' ? "Left" : "Right") + " stick " + way;
    }
  // An input without a label is shown under its raw name.
  return name;
}

bool SameKeyName(const std::string& a, const std::string& b) {
  // Lengths are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter because tolower is undefined for a negative char other than EOF.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

void ReadControls(const ControlBindings& b, const std::vector<std::string>& held,
                  const std::vector<std::string>& released, FrameInput& out) {
  auto on = [&](const std::vector<std::string>& names) { return Bound(names, held) ? 1.0f : 0.0f; };
  // Opposite inputs cancel, so W and S together add 0. An earlier 0.4 plus a held key makes 1.4,
  // clamped to 1.
  out.throttle = std::clamp(out.throttle + on(b.throttle) - on(b.reverse), -1.0f, 1.0f);
  out.steer = std::clamp(out.steer + on(b.steerRight) - on(b.steerLeft), -1.0f, 1.0f);
  // Taking the larger value means a source that is not braking cannot weaken another that is.
  out.brake = std::max(out.brake, on(b.brake));
  out.horn = out.horn || on(b.horn) > 0;
  for (auto& a : kActions) {
    // Driving actions were handled above from the held inputs. Using releases here makes one press
    // count once, however many frames it lasts.
    if (a.use == Use::Drive || !Bound(b.*(a.names), released)) continue;
    // One action can report both: camera gives KeyC and "camerabtn".
    if (a.key != KeyNone) out.keysReleased.push_back(a.key);
    if (a.button) out.buttons.push_back(a.button);
  }
}

}  // namespace bp
