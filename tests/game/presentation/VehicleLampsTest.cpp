#include "game/presentation/VehicleLamps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/Keys.hpp"
#include "engine/RenderPlan.hpp"
#include "engine/RenderViewBuilder.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "game/level/FreeMode.hpp"
#include "game/menus/MainMode.hpp"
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

// What the frame draws of an object's Glow renderer, and how strongly (0 when it is not drawn):
// its colour's brightest channel times the plan's share of added light.
float GlowDrawn(Host& host, const SceneObject& glow) {
  RenderViewBuilder builder;
  RenderView view;
  builder.Build(host, view);
  RenderPlan plan;
  plan.Build(view, {});
  Mat4 at = glow.WorldMatrix();
  for (const DrawBatch& b : plan.transparent)
    for (int i = b.first; i < b.first + b.count; ++i) {
      const DrawInstance& in = plan.instances[i];
      if (b.shader == int(ShaderKind::Glow) && std::fabs(in.world[12] - at.m[12]) < 1e-3f &&
          std::fabs(in.world[14] - at.m[14]) < 1e-3f)
        return std::max({in.color[0], in.color[1], in.color[2]}) * plan.glow;
    }
  return 0;
}

// Every vehicle in free drive: by night its headlights light the road ahead (a beam drawn in
// front of the bumper, as long as the lights are on: key P puts them out and back on), its
// brake lamps throw a faint red light behind while it brakes; by day neither is drawn. The
// beam lies flat on the road while the body pitches under the throttle and the brakes.
TEST(VehicleLampsTest, HeadlightsLightTheRoadAheadByNightWhileTheyAreOn) {
  for (bool day : {false, true}) {
    for (size_t i = 0; i < 6; ++i) {
      MainMode::isDay = day;
      test::TestHost t{test::GameAssets()};
      t.host->progress().SetInt("vehicle", int(i));
      ASSERT_TRUE(t.Boot("FreeMode"));
      auto* game = static_cast<FreeMode*>(t.host->ScriptsOf("FreeMode")[0]);
      SceneObject* bus = game->player[i].get();
      SCOPED_TRACE(bus->name() + (day ? " by day" : " by night"));
      auto* lamps = bus->Get<VehicleLamps>();
      ASSERT_TRUE(lamps && lamps->headlights && lamps->headlightBeam && lamps->brakeLight);
      SceneObject& beam = *lamps->headlightBeam;
      SceneObject& brake = *lamps->brakeLight;
      float lowest = 1e9f, highest = -1e9f, pitch = 0;
      auto drive = [&](float throttle, float brakePedal, float seconds, int key = KeyNone) {
        FrameInput in;
        in.throttle = throttle;
        in.brake = brakePedal;
        for (int f = 0; f < int(seconds * 60); ++f) {
          in.keysReleased = f == 0 && key != KeyNone ? std::vector<int>{key} : std::vector<int>{};
          t.host->Frame(1.0f / 60, in);
          // The far end of the beam, 48 m ahead, against the road the wheels stand on.
          float road = 0;
          for (const auto& w : bus->Get<DrivableVehicle>()->wheels) road += (w.position.y - w.radius) / 4;
          float end = beam.WorldMatrix().TransformPoint({0, 0, 0.5f}).y - road;
          lowest = std::min(lowest, end);
          highest = std::max(highest, end);
          pitch = std::max(pitch, std::fabs(bus->rotation().Forward().y) * kRadToDeg);
        }
      };
      drive(0, 0, 0.5f);
      ASSERT_TRUE(lamps->headlights->enabled);
      {
        // The lamps' light is marked as the bus's own, as is what the bus draws (its body
        // then needs no per-pixel light from them).
        RenderViewBuilder builder;
        RenderView view;
        builder.Build(*t.host, view);
        Vec3 at = lamps->headlights->object().position();
        auto light = std::find_if(view.lights.begin(), view.lights.end(), [&](const LightItem& l) {
          return l.kind == LightItem::Kind::Spot && Length(l.position - at) < 1e-3f;
        });
        ASSERT_NE(light, view.lights.end());
        EXPECT_NE(light->vehicle, 0);
        Vec3 c = bus->position();
        int own = 0;
        for (const DrawItem& d : view.draws)
          own += d.vehicle == light->vehicle &&
                 Length(Vec3{d.world.m[12], d.world.m[13], d.world.m[14]} - c) < 8;
        EXPECT_GT(own, 5) << "body, wheels, lamps";
      }
      EXPECT_TRUE(beam.activeSelf());
      EXPECT_GT(beam.position().z, bus->position().z + 20) << "ahead of the bus";
      EXPECT_EQ(GlowDrawn(*t.host, beam) > 0.5f, !day);
      drive(0, 0, 0.2f, KeyP);
      EXPECT_FALSE(lamps->headlights->enabled);
      EXPECT_FALSE(beam.activeSelf()) << "lights off";
      EXPECT_EQ(GlowDrawn(*t.host, beam), 0);
      drive(1, 0, 4, KeyP);
      EXPECT_TRUE(beam.activeSelf()) << "lights on again";
      EXPECT_FALSE(brake.activeSelf());
      drive(0, 1, 0.4f);
      EXPECT_TRUE(brake.activeSelf()) << "braking";
      float red = GlowDrawn(*t.host, brake);
      EXPECT_EQ(red > 0.1f && red < 0.5f, !day) << "a faint red by night, none by day: " << red;
      EXPECT_LT(brake.position().z, bus->position().z - 5) << "behind the bus";
      drive(0, 0, 1);
      EXPECT_FALSE(brake.activeSelf()) << "the brake let go";
      EXPECT_GT(pitch, 0.2f) << "the body pitched";
      // 14 cm over the road, give or take the springs' bounce; the body's tilt alone would
      // sink it 15 cm under the road or lift it half a metre.
      EXPECT_GT(lowest, 0.05f) << "the beam's far end stays over the road";
      EXPECT_LT(highest, 0.3f) << "and does not float off it";
    }
  }
  MainMode::isDay = false;
}

}  // namespace
}  // namespace bp
