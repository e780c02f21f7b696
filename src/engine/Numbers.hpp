// Numbers read from text the player or a test wrote (command-line flags, scenario lines): the
// whole text must be the number, with no spaces around it and no '+', and a value past the
// type's range is an error instead of a wrapped or clamped one.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

namespace bp {

// A whole number of type T in decimal digits, optionally with a leading '-'.
template <class T>
std::optional<T> ParseInteger(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A finite decimal number ("1.5", "-2", "1e3"); not "inf", "nan", hexadecimal or "1e400".
inline std::optional<double> ParseFinite(std::string_view text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::general);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

}  // namespace bp
