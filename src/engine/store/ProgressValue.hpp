// One saved-progress value: a text key holding a 32-bit int or a 32-bit float.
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

}  // namespace bp
