#include "game/presentation/VehicleLamps.hpp"

#include <gtest/gtest.h>

#include "engine/physics/VehicleComponents.hpp"
#include "game/level/FreeMode.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

// Every vehicle of the game, driven in free drive: the reversing lamps (and by night their glow
// on the road behind) come on in reverse gear and stay on while it stands in reverse, the tail
// lamps brighten only while it brakes, and going forwards again puts the reversing lamps out.
TEST(VehicleLampsTest, EveryVehicleShowsReverseAndBraking) {
  size_t count = 0;
  for (size_t i = 0; i == 0 || i < count; ++i) {
    test::TestHost t{test::GameAssets()};
    t.host->progress().SetInt("vehicle", int(i));
    ASSERT_TRUE(t.Boot("FreeMode"));
    auto* game = t.host->ScriptsOf("FreeMode").empty()
                     ? nullptr
                     : static_cast<FreeMode*>(t.host->ScriptsOf("FreeMode")[0]);
    ASSERT_TRUE(game);
    count = game->player.size();
    ASSERT_EQ(count, 6u);
    SceneObject* bus = game->player[i].get();
    SCOPED_TRACE(bus->name());
    auto* lamps = bus->Get<VehicleLamps>();
    ASSERT_TRUE(lamps && lamps->tailLamps && lamps->reverseLamps && lamps->reverseLight);
    Color tail = lamps->tailLamps->material->color;
    auto drive = [&](float throttle, float brake, float seconds) {
      FrameInput in;
      in.throttle = throttle;
      in.brake = brake;
      for (int f = 0; f < int(seconds * 60); ++f) t.host->Frame(1.0f / 60, in);
    };
    auto reversing = [&] { return lamps->reverseLamps->enabled && lamps->reverseLight->activeSelf(); };
    auto brakeLit = [&] { return lamps->tailLamps->material->color == lamps->brakeColor; };

    drive(0, 0, 1);
    EXPECT_FALSE(reversing());
    EXPECT_FALSE(brakeLit());
    drive(-1, 0, 2);
    ASSERT_TRUE(bus->Get<DrivableVehicle>()->reverseGear);
    EXPECT_TRUE(reversing());
    EXPECT_FALSE(brakeLit()) << "reversing on the throttle is not braking";
    drive(0, 1, 0.3f);
    EXPECT_TRUE(brakeLit());
    EXPECT_GT(lamps->brakeColor.r + lamps->brakeColor.g, tail.r + tail.g) << "brighter than at rest";
    drive(0, 0, 3);
    EXPECT_TRUE(reversing()) << "stopped in reverse, still in reverse gear";
    EXPECT_FALSE(brakeLit());
    EXPECT_EQ(lamps->tailLamps->material->color, tail);
    drive(1, 0, 3);
    EXPECT_FALSE(reversing());
    ASSERT_GT(bus->Get<DrivableVehicle>()->speedKmh, 8);
    drive(-1, 0, 0.1f);  // the pedal against the gear while rolling forwards brakes
    EXPECT_TRUE(brakeLit());
    EXPECT_FALSE(reversing());
  }
}

}  // namespace
}  // namespace bp
