/*
 * Translates between key names and key codes. Both directions read one table indexed by key code:
 * KeyFromName scans it for a name, ignoring letter case, and KeyName indexes it.
 */
#include "engine/Keys.hpp"

#include <cctype>

namespace bp {
namespace {

// clang-format off
constexpr std::string_view kNames[KeyCount] = {
  "",
  "Left", "Right", "Up", "Down",
  "W", "A", "S", "D",
  "Space", "Escape", "Return", "F11",
  "H", "C", "P", "R",
  "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};
// clang-format on

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The casts matter: tolower on a negative char is undefined.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int KeyFromName(std::string_view name) {
  if (name.empty()) return KeyNone;
  for (int k = KeyNone + 1; k < KeyCount; ++k)
    if (SameName(kNames[k], name)) return k;
  // An alias tried after the table; KeyName never returns it.
  if (SameName(name, "Keypad Enter")) return KeyReturn;
  return KeyNone;
}

std::string_view KeyName(int key) {
  // KeyNone and out-of-range codes give an empty view.
  return key > KeyNone && key < KeyCount ? kNames[key] : std::string_view{};
}

bool KeyNamesMatch(std::string_view a, std::string_view b) { return SameName(a, b); }

}  // namespace bp
