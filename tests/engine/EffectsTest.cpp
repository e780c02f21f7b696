/*
 * Drives Effects as a game loop would: Step takes a game time step, a real time step and the state
 * of the wheels, and the results are read from the counters or from the RenderView that Emit
 * fills. Time passes only through Step, so a test can freeze the game clock while real time runs
 * on. Each test builds its own Effects, so nothing carries over.
 */
#include "engine/Effects.hpp"

#include <gtest/gtest.h>

namespace bp {
namespace {

// Four contacts, 2 wide and 6 long, centred on z: raising z from step to step moves the vehicle
// along.
Effects::Wheels Driving(float speedKmh, float brake, float z) {
  Effects::Wheels w;
  w.present = true;
  w.speedKmh = speedKmh;
  w.brake = brake;
  w.contacts = {{-1, 0, z + 3}, {1, 0, z + 3}, {-1, 0, z - 3}, {1, 0, z - 3}};
  return w;
}

TEST(EffectsTest, ParticlesAgeOnTheGameClockAndTheSplashOnRealTime) {
  Effects fx;
  fx.Burst(Effects::Kind::Confetti, {0, 1, 0}, 50);
  fx.Burst(Effects::Kind::Splash, {5, 0.2f, 0}, 20);
  EXPECT_EQ(fx.Particles(), 70u);
  // The game frozen behind the fail panel: confetti hangs, the splash plays out.
  for (int i = 0; i < 120; ++i) fx.Step(0, 1.0f / 60, {});
  EXPECT_EQ(fx.Particles(), 50u);
  for (int i = 0; i < 6 * 60; ++i) fx.Step(1.0f / 60, 1.0f / 60, {});
  EXPECT_EQ(fx.Particles(), 0u);
  // Never more than the cap, however long the celebration.
  for (int i = 0; i < 20; ++i) fx.Burst(Effects::Kind::Sparks, {0, 14, 0}, 70);
  // 20 bursts of 70 ask for 1400, so the count must stop exactly at the cap.
  EXPECT_EQ(fx.Particles(), Effects::kMaxParticles);
  RenderView view;
  fx.Emit(view);
  EXPECT_EQ(view.draws.size(), Effects::kMaxParticles);
  fx.Clear();
  EXPECT_EQ(fx.Particles(), 0u);
}

TEST(EffectsTest, SkidMarksOnlyUnderHardBrakingAtSpeedAndNeverWithoutBound) {
  struct Case {
    float speed, brake;
    bool marks;
  } cases[] = {{40, 1, true}, {40, 0.3f, false}, {8, 1, false}, {-40, 1, true}};
  for (const Case& c : cases) {
    Effects fx;
    // Speed counts by size, not sign: -40 marks as 40 does, while 8 at full brake and 40 at 0.3
    // leave nothing.
    for (int i = 0; i < 60; ++i) fx.Step(1.0f / 60, 1.0f / 60, Driving(c.speed, c.brake, i * 0.2f));
    EXPECT_EQ(fx.SkidMarks() > 0, c.marks) << c.speed << " km/h, brake " << c.brake;
  }
  Effects fx;
  for (int i = 0; i < 2000; ++i) fx.Step(1.0f / 60, 1.0f / 60, Driving(60, 1, i * 0.5f));
  EXPECT_EQ(fx.SkidMarks(), Effects::kMaxSkids);
  // A vehicle held in the finish zone sprays nothing.
  Effects held;
  Effects::Wheels w = Driving(60, 0, 0);
  w.held = true;
  for (int i = 0; i < 60; ++i) held.Step(1.0f / 60, 1.0f / 60, w);
  EXPECT_EQ(held.Particles(), 0u);
}

TEST(EffectsTest, TheFinishOrbitMovesTheCameraRoundTheCentreThenLetsGo) {
  Effects fx;
  fx.Orbit({10, 0, 10}, 2);
  RenderView view;
  view.hasCamera = true;
  view.camera.position = {10, 5, -10};
  for (int i = 0; i < 60; ++i) fx.Step(1.0f / 60, 1.0f / 60, {});
  fx.Emit(view);
  // Height is left out: the camera starts 20 from the centre along the ground and is at about 16
  // halfway through the orbit.
  EXPECT_NEAR(Distance(Vec3{view.camera.position.x, 0, view.camera.position.z}, {10, 0, 10}), 16,
              0.5f);
  // It looks at the centre.
  Vec3 to = Normalize(Vec3{10, 1.5f, 10} - view.camera.position);
  EXPECT_GT(Dot(view.camera.rotation.Forward(), to), 0.99f);
  // With the first 60 steps this makes 121, about 2.02 s, just past the 2 s given to Orbit.
  for (int i = 0; i < 61; ++i) fx.Step(1.0f / 60, 1.0f / 60, {});
  EXPECT_FALSE(fx.Orbiting());
}

}  // namespace
}  // namespace bp
