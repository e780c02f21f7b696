#include <gtest/gtest.h>

#include <set>

#include "engine/Random.hpp"

namespace bp {
namespace {

// Neighbouring seeds used to give the same sequence shifted by one draw, so the monkey's
// seeds 1, 2, 3 played one game.
TEST(RandomSeedTest, NeighbouringSeedsShareNoDraws) {
  std::set<uint64_t> seen;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Random r(seed);
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(seen.insert(r.NextU64()).second) << "seed " << seed;
  }
  Random a(5), b(5);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.NextU64(), b.NextU64());
}

}  // namespace
}  // namespace bp
