/*
 * Pins down the direction of yaw and the order in which TRS applies its parts.
 */
#include <gtest/gtest.h>

#include "engine/Math.hpp"

namespace bp {

TEST(Math, EulerYawTurnsForwardTowardsRight) {
  Vec3 f = Quat::Euler({0, 90, 0}).Forward();
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_NEAR(f.z, 0, 1e-6);
  EXPECT_NEAR(Quat::Euler({0, 30, 0}).Yaw(), 30, 1e-4);
}

TEST(Math, TrsPlacesUnitCorner) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler({0, 90, 0}), {2, 2, 2});
  // Scaled to (0, 0, 2), turned to (2, 0, 0), then moved to (3, 2, 3).
  Vec3 p = m.TransformPoint({0, 0, 1});
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  EXPECT_NEAR(p.z, 3, 1e-5);
}

}  // namespace bp
