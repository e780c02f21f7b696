// The player's driving, one physics step at a time, run-length encoded: steps with the same
// throttle, steer and brake share one run. Recorded at the host's input boundary and played back
// there, so a run played from its tape moves exactly as it did, bit for bit.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

namespace bp {

struct DriveInput {
  float throttle = 0;  // -1..1, negative reverses
  float steer = 0;     // -1 left .. 1 right
  float brake = 0;     // 0..1
  // Bit for bit: -0 and 0 are different inputs, so a tape gives back exactly what it got.
  bool operator==(const DriveInput& o) const {
    return std::bit_cast<uint32_t>(throttle) == std::bit_cast<uint32_t>(o.throttle) &&
           std::bit_cast<uint32_t>(steer) == std::bit_cast<uint32_t>(o.steer) &&
           std::bit_cast<uint32_t>(brake) == std::bit_cast<uint32_t>(o.brake);
  }
};

class DriveTape {
 public:
  struct Run {
    DriveInput input;
    uint32_t steps = 0;
  };

  void Append(const DriveInput& input);  // one more step
  void AppendRun(const DriveInput& input, uint32_t steps);
  void Clear();
  uint64_t steps() const { return steps_; }           // steps recorded
  const std::vector<Run>& runs() const { return runs_; }
  DriveInput At(uint64_t step) const;  // the input of a step; no input past the end

 private:
  std::vector<Run> runs_;
  std::vector<uint64_t> starts_;  // first step of each run, for At
  uint64_t steps_ = 0;
};

}  // namespace bp
