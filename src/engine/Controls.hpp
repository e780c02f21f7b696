// What the player's keys and gamepad buttons do: every action of the game (driving, camera,
// lights, horn, pause, menus) with the keys and pad buttons bound to it, and the one path that
// turns held and released key names into the frame's input. The window and the scenario
// runner both go through it, so a binding changed in the settings drives the same either way.
//
//   Bindings .... ControlBindings, DefaultKeys, DefaultPad
//   Actions ..... kControlActions (name, label, use, what a press gives the game)
//   Reading ..... ReadControls (held and released names -> axes, horn, keys, buttons)
//   Showing ..... PadLabel (a pad name as printed on pads: "rightshoulder" -> "RB")
#pragma once

#include <span>
#include <string>
#include <vector>

namespace bp {

struct FrameInput;

// Names bound to each action: SDL key names ("Up", "W", "Left Shift", "Keypad 8") for the
// keyboard; SDL game controller names for a pad: buttons ("a", "x", "start", "dpleft") and
// axes ("righttrigger", "-leftx", "+leftx": one half of a stick).
struct ControlBindings {
  std::vector<std::string> throttle, reverse, steerLeft, steerRight, brake, horn;  // held
  std::vector<std::string> camera, lights, guide, pause;                          // pressed
  std::vector<std::string> menuUp, menuDown, menuLeft, menuRight, menuPress, menuBack, help;
};

ControlBindings DefaultKeys();
ControlBindings DefaultPad();

struct ControlAction {
  enum class Use { Drive, Press, Menu };
  const char* name;   // in the settings file ("throttle")
  const char* label;  // on the controls screen ("Accelerate")
  std::vector<std::string> ControlBindings::*names;
  Use use;
  int key;            // Key code (Keys.hpp) a press gives the scripts; KeyNone for none
  const char* button; // handlers ("a|b") of the on-screen button a press works, or null
};

std::span<const ControlAction> ControlActions();  // every action, in the screen's order
const ControlAction* FindControlAction(const std::string& name);

// What keys held this frame (by name) drive, and what keys released this frame do, under
// these bindings: adds to out's axes (each within -1..1), horn, keysReleased and buttons.
void ReadControls(const ControlBindings& bindings, const std::vector<std::string>& held,
                  const std::vector<std::string>& released, FrameInput& out);

bool SameKeyName(const std::string& a, const std::string& b);  // case-insensitive

// How a pad button or half-axis name reads on screen ("a" -> "A", "lefttrigger" -> "LT",
// "-leftx" -> "Left stick left"); a name it does not know is shown as it is.
std::string PadLabel(const std::string& name);

}  // namespace bp
