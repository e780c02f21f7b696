#include "frontend/audio/AudioEngine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AudioMix.hpp"
#include "engine/Log.hpp"

namespace bp {
namespace {

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetEcho(false);
    ASSERT_TRUE(mix.Open(log)) << "no OpenAL loopback device";
  }
  // The listener at the origin looking along +Z (right is +X), unless turned.
  static SoundView Heard(float yawDegrees = 0) {
    SoundView v;
    v.hasListener = true;
    v.listenerRotation = Quat::Euler({0, yawDegrees, 0});
    return v;
  }
  static SoundView Standing(float throttle) {
    SoundView v = Heard();
    v.vehicle.present = true;
    v.vehicle.position = {0, 0, 8};
    v.vehicle.throttle = throttle;
    return v;
  }
  Log log;
  AudioMix mix;
};

// The engine's pitch follows its speed: at a standstill the pedal revs it against the torque
// converter, and what is heard is the firing rhythm of six cylinders, rpm / 20 Hz.
TEST_F(AudioEngineTest, EngineFrequencyRisesWithRpm) {
  float lastHz = 0;
  for (float throttle : {0.0f, 0.5f, 1.0f}) {
    StereoMix m = mix.Run(Standing(throttle), 2.5f);
    float rpm = mix.Engine().Vehicle().Drive().Rpm();
    float hz = m.DominantHz(20, 400, 1.5f);
    SCOPED_TRACE(testing::Message() << "throttle " << throttle << ", rpm " << rpm);
    EXPECT_NEAR(hz, rpm / 20, rpm / 20 * 0.1f);
    EXPECT_GT(hz, lastHz * 1.15f);
    lastHz = hz;
  }
}

TEST_F(AudioEngineTest, ImpactLevelRisesWithImpulse) {
  float last = 0;
  for (float impulse : {3.0f, 12.0f, 40.0f}) {
    SoundView v = Heard();
    v.impacts.push_back({SoundImpact::Kind::Knock, {0, 0, 3}, impulse});
    float rms = mix.Run(v, 0.5f).Rms();
    SCOPED_TRACE(testing::Message() << "impulse " << impulse);
    EXPECT_GT(rms, last * 1.4f);
    last = rms;
  }
}

// Panning with the listener's own axes: a turned camera hears the world turned.
TEST_F(AudioEngineTest, SourceIsLouderInTheEarItIsOn) {
  struct Case {
    float yaw;
    Vec3 at;
    int louder;  // 0 left, 1 right
  } cases[] = {
      {0, {-5, 0, 0}, 0},
      {0, {5, 0, 0}, 1},
      {90, {0, 0, 5}, 0},  // facing +X, +Z is on the left
      {90, {0, 0, -5}, 1},
      {180, {5, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    SoundView v = Heard(c.yaw);
    v.loops.push_back({1, "horn", 1, true, c.at});
    StereoMix m = mix.Run(v, 0.5f);
    float l = m.Rms(0, 0.1f), r = m.Rms(1, 0.1f);
    SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << ", at " << c.at.x << "," << c.at.z);
    EXPECT_GT(c.louder == 0 ? l : r, 2 * (c.louder == 0 ? r : l));
  }
}

TEST_F(AudioEngineTest, FarSourcesAreQuieter) {
  auto at = [&](float z) {
    SoundView v = Heard();
    v.loops.push_back({1, "horn", 1, true, {0, 0, z}});
    float rms = mix.Run(v, 0.4f).Rms(-1, 0.1f);
    mix.Run(Heard(), 0.1f);  // the loop stops once it is no longer asked for
    return rms;
  };
  float near = at(5), far = at(48);
  EXPECT_LT(far, near * 0.2f);
  EXPECT_GT(far, near * 0.05f);
}

// A source coming at the listener sounds higher than the same source going away.
TEST_F(AudioEngineTest, DopplerRaisesAnApproachingSource) {
  auto heardHz = [&](float speed) {
    SoundView v = Heard();
    v.loops.push_back({9, "horn", 1, true, {2, 0, speed > 0 ? 60.0f : 10.0f}});
    StereoMix m = mix.Run(v, 0.8f, false, [speed](SoundView& view, float) {
      view.loops[0].position.z -= speed / 60;
    });
    mix.Run(Heard(), 0.1f);
    return m.DominantHz(250, 450, 0.3f);
  };
  float still = heardHz(0.001f), coming = heardHz(30), going = heardHz(-30);
  EXPECT_GT(coming, still * 1.05f);
  EXPECT_LT(going, still * 0.95f);
}

// Each volume acts on its own group, all under master and the game's global volume.
TEST_F(AudioEngineTest, VolumesScaleTheirGroupOnly) {
  struct Case {
    const char* what;
    SoundLevels levels;
    float volume;
    bool ambienceHeard, uiHeard;
  } cases[] = {
      {"all up", {}, 1, true, true},
      {"ambience down", {1, 1, 1, 0, 1}, 1, false, true},
      {"ui down", {1, 1, 1, 1, 0}, 1, true, false},
      {"master down", {0, 1, 1, 1, 1}, 1, false, false},
      {"global volume off", {}, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundView amb = Heard();
    amb.levels = c.levels;
    amb.volume = c.volume;
    amb.loops.push_back({7, "ambience_jungle", 1, false, {}});
    EXPECT_EQ(mix.Run(amb, 0.5f).Rms(-1, 0.2f) > 1e-3f, c.ambienceHeard);
    SoundView ui = Heard();
    ui.levels = c.levels;
    ui.volume = c.volume;
    ui.shots.push_back({"click", 1});
    EXPECT_EQ(mix.Run(ui, 0.1f).Rms() > 1e-3f, c.uiHeard);
  }
}

TEST_F(AudioEngineTest, LoopsStopWhenNoLongerListedAndHoldBehindAnAd) {
  SoundView v = Heard();
  v.loops.push_back({3, "ambience_night", 1, false, {}});
  EXPECT_GT(mix.Run(v, 0.3f).Rms(), 1e-3f);
  EXPECT_LT(mix.Run(v, 0.3f, /*covered=*/true).Rms(-1, 0.05f), 1e-4f);
  EXPECT_GT(mix.Run(v, 0.3f).Rms(-1, 0.05f), 1e-3f);
  EXPECT_LT(mix.Run(Heard(), 0.3f).Rms(-1, 0.05f), 1e-4f);
  EXPECT_EQ(mix.Engine().Voices(), 0);
}

TEST_F(AudioEngineTest, UnknownClipIsWarnedAboutOnce) {
  std::vector<std::string> lines;
  log.AddListener([&](LogLevel, std::string_view line) { lines.emplace_back(line); });
  SoundView v = Heard();
  v.shots.push_back({"trumpet", 1});
  mix.Run(v, 0.05f);
  mix.Run(v, 0.05f);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Sound: no clip named \"trumpet\""), 1);
}

}  // namespace
}  // namespace bp
