// Keyboard keys the game reacts to, shared by the core (scripts ask "was P released?") and
// the front end (which maps its own key codes onto these).
#pragma once

#include <string_view>

namespace bp {

// clang-format off
enum Key : int {
  KeyNone = 0,
  KeyLeft, KeyRight, KeyUp, KeyDown,
  KeyW, KeyA, KeyS, KeyD,
  KeySpace, KeyEscape, KeyReturn, KeyF11,
  KeyH, KeyC, KeyP, KeyR,
  Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
  KeyCount
};
// clang-format on

// By SDL key name ("Escape", "Up", "Space", "Return", "F11", "A", "7"), case aside;
// KeyNone for a name the game does not react to.
int KeyFromName(std::string_view name);
std::string_view KeyName(int key);  // the SDL name; "" for KeyNone
bool KeyNamesMatch(std::string_view a, std::string_view b);  // SDL names, case aside

}  // namespace bp
