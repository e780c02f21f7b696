// One saved-progress value: a text key holding a 32-bit int or a 32-bit float; and the rule
// a game gives for one key.
#pragma once

#include <cstdint>
#include <string>

namespace bp {

enum class ProgressType { Int, Float };

struct ProgressEntry {
  std::string key;
  ProgressType type = ProgressType::Int;
  int32_t i = 0;
  float f = 0;
};

// A stored key's type and valid range, as the game defines them (ints are exact in a double).
struct ProgressRule {
  std::string name;
  ProgressType type = ProgressType::Int;
  double min = 0;
  double max = 0;
};

}  // namespace bp
