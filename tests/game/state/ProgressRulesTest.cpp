#include <gtest/gtest.h>

#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressRules.hpp"

namespace bp {

TEST(ProgressRules, GunKeyIsDecimalIndex) {
  EXPECT_EQ(GunKey(0), "gun0");
  EXPECT_EQ(GunKey(3), "gun3");
  EXPECT_EQ(GunKey(12), "gun12");
}

TEST(ProgressRules, OwnedIsVehicleZeroOrGunKeyOne) {
  Log log;
  auto store = SavedProgress::Open(":memory:", log);
  store->SetInt("gun0", 0);
  store->SetInt("gun2", 1);
  store->SetInt("gun3", 2);  // any value but 1 means not owned
  store->SetInt("gun4", -1);
  struct Case { int index; bool owned; };
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, false}})
    EXPECT_EQ(IsVehicleOwned(*store, c.index), c.owned) << "vehicle " << c.index;
}

}  // namespace bp
