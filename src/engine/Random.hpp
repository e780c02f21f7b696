// The host's seeded uniform random number: the same seed gives the same sequence, so
// headless runs repeat exactly.
#pragma once

#include <cstdint>

namespace bp {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { Seed(seed); }
  // The seed goes through one mixing step: a state linear in the seed would make seed n+1
  // replay seed n one draw later.
  void Seed(uint64_t seed) {
    state_ = seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    state_ = NextU64();
  }
  uint64_t NextU64() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  float Value() { return float(NextU64() >> 40) / float(1ull << 24); }  // uniform in [0, 1)
  float Range(float lo, float hi) { return lo + (hi - lo) * Value(); }  // uniform in [lo, hi)
  int RangeInt(int lo, int hiExclusive) {                              // uniform in [lo, hi)
    return hiExclusive <= lo ? lo : lo + int(NextU64() % uint64_t(hiExclusive - lo));
  }

 private:
  uint64_t state_ = 0;
};

}  // namespace bp
