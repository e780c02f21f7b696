/*
 * Equal consecutive steps collapse into runs, while a parallel array keeps each run's first step
 * in rising order for lookups.
 */
#include "engine/DriveTape.hpp"

#include <algorithm>

namespace bp {

void DriveTape::Append(const DriveInput& input) {
  AppendRun(input, 1);
}

void DriveTape::AppendRun(const DriveInput& input, uint32_t steps) {
  if (steps == 0) return;
  if (!runs_.empty() && runs_.back().input == input && runs_.back().steps <= UINT32_MAX - steps) {
    runs_.back().steps += steps;
  } else {
    starts_.push_back(steps_);
    runs_.push_back({input, steps});
  }
  steps_ += steps;
}

void DriveTape::Clear() {
  runs_.clear();
  starts_.clear();
  steps_ = 0;
}

DriveInput DriveTape::At(uint64_t step) const {
  if (step >= steps_) return {};
  // Finds the first start beyond step; its run is the one before. Starts 0 and 5, step 4: index 1,
  // minus 1.
  auto it = std::upper_bound(starts_.begin(), starts_.end(), step);
  return runs_[size_t(it - starts_.begin()) - 1].input;
}

}  // namespace bp
