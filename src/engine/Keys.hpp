// Keyboard keys the game reacts to, shared by the core (scripts ask "was P released?") and
// the front end (which maps its own key codes onto these).
#pragma once

namespace bp {

// clang-format off
enum Key : int {
  KeyNone = 0,
  KeyLeft, KeyRight, KeyUp, KeyDown,
  KeyW, KeyA, KeyS, KeyD,
  KeySpace, KeyEscape, KeyReturn, KeyF11,
  KeyH, KeyC, KeyP, KeyR, KeyGuide,
  Key0, Key1, Key2, Key3, Key4, Key5, Key6, Key7, Key8, Key9,
  KeyCount
};
// clang-format on

}  // namespace bp
