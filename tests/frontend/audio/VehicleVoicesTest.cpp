/*
 * Drives VehicleVoices with a hand-set DrivenVehicle at 60 frames a second and checks which clips
 * it asks for, without mixing any audio. The Drive helper advances speed and position, calls
 * Update, then collects that frame's one-shots, while loops are read from the voices' current
 * state. Tests change pedals and switches on `v` between calls to For, so each phase starts from
 * the state the last one left.
 */
#include "frontend/audio/VehicleVoices.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace bp {
namespace {

// A vehicle driven through frames at 60 Hz: what it started, and what sounds at the end.
struct Drive {
  VehicleVoices voices;
  DrivenVehicle v{.present = true};
  std::vector<std::string> shots;
  int gears = 0;

  // `seconds` of frames; the speed changes by `accel` km/h a second.
  void For(float seconds, float accel = 0) {
    // The frame count is truncated: 0.1 s gives 6 frames, and a part of a frame is dropped.
    for (int i = 0; i < int(seconds * 60); ++i) {
      v.speedKmh += accel / 60;
      // km/h to metres a frame: 36 km/h is 10 m/s, about 0.167 m. Travel is along the heading
      // only, so For never produces a sideways slide.
      v.position = v.position + v.rotation.Forward() * (v.speedKmh / 3.6f / 60);
      voices.Update(v, 1.0f / 60);
      for (auto& s : voices.TakeShots()) {
        shots.emplace_back(s.clip);
        gears += shots.back() == "gear";
      }
    }
  }
  // A set, so two loops of the same clip count as one.
  std::set<std::string> Loops() const {
    std::set<std::string> out;
    for (auto& l : voices.Loops()) out.insert(l.clip);
    return out;
  }
  // Searches everything started since this Drive was made, so an EXPECT_FALSE on a clip has to
  // come before the step that starts it.
  bool Shot(const std::string& clip) const {
    return std::find(shots.begin(), shots.end(), clip) != shots.end();
  }
};

TEST(VehicleVoicesTest, BrakesHissOnReleaseAndParkingBrakeComesOffToPullAway) {
  Drive d;
  d.For(0.5f);
  EXPECT_FALSE(d.Shot("parkbrake_off"));
  d.v.throttle = 1;
  d.For(3, 8);
  EXPECT_TRUE(d.Shot("parkbrake_off"));
  d.v.throttle = 0;
  d.v.brake = 1;
  d.For(0.1f, -8);
  d.v.brake = 0;
  d.For(0.2f);
  EXPECT_FALSE(d.Shot("airbrake_release")) << "a tap is no hiss";
  d.v.brake = 1;
  d.For(1.5f, -12);
  // The braking above only takes 23.2 km/h down to 5.2, so the standstill is set by hand.
  d.v.speedKmh = 0;
  d.For(0.2f);
  EXPECT_FALSE(d.Shot("airbrake_release"));
  d.v.brake = 0;
  d.For(0.1f);
  EXPECT_TRUE(d.Shot("airbrake_release"));
  EXPECT_FALSE(d.Shot("parkbrake_on"));
  d.For(2.5f);
  EXPECT_TRUE(d.Shot("parkbrake_on")) << "standing still with no pedal sets it";
}

TEST(VehicleVoicesTest, PullingAwayClimbsThroughTheGears) {
  Drive d;
  d.v.throttle = 1;
  float lastRpm = 0;
  int lastGear = 1;
  for (int s = 0; s < 10; ++s) {
    d.For(1, 7);  // to 70 km/h
    EXPECT_GE(d.voices.Drive().Gear(), lastGear);
    lastGear = d.voices.Drive().Gear();
    lastRpm = d.voices.Drive().Rpm();
    EXPECT_GE(lastRpm, 600);
    EXPECT_LE(lastRpm, 2300);
  }
  EXPECT_GE(lastGear, 4);
  EXPECT_GE(d.gears, 3);
  EXPECT_GT(d.voices.Drive().Load(), 0.5f);
  // For's `accel` defaults to 0, so the speed stays at 70 km/h and only the pedal changes.
  d.v.throttle = 0;
  d.For(0.5f);
  EXPECT_LT(d.voices.Drive().Load(), -0.5f) << "off the pedal at speed the engine overruns";
}

// What sounds while the vehicle does something, as a table.
TEST(VehicleVoicesTest, LoopsFollowWhatTheVehicleDoes) {
  struct Case {
    const char* what;
    DrivenVehicle v;
    std::vector<std::string> heard, notHeard;
  } cases[] = {
      {"idling", {.present = true}, {"engine_idle"}, {"beeper", "horn", "indicator", "tyre_scrub"}},
      {"reverse gear", {.present = true, .reverse = true}, {"beeper"}, {}},
      {"horn held", {.present = true, .horn = true}, {"horn"}, {}},
      {"full lock at walking pace", {.present = true, .speedKmh = 8, .throttle = 0.3f, .steerAngle = 34},
       {"tyre_scrub", "indicator"}, {"tyre_squeal"}},
      {"held by the game", {.present = true, .reverse = true, .held = true, .steerAngle = 34},
       {"engine_idle"}, {"beeper", "indicator", "tyre_scrub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Drive for each row, so no gear, brake or loop state carries over.
    Drive d;
    d.v = c.v;
    d.For(1);
    auto loops = d.Loops();
    for (auto& clip : c.heard) EXPECT_TRUE(loops.count(clip)) << clip;
    for (auto& clip : c.notHeard) EXPECT_FALSE(loops.count(clip)) << clip;
  }
}

TEST(VehicleVoicesTest, SlidingSidewaysSqueals) {
  Drive d;
  d.v.speedKmh = 30;
  for (int i = 0; i < 60; ++i) {
    // Moves the vehicle directly because For would carry it along its heading.
    d.v.position = d.v.position + Vec3{5.0f / 60, 0, 0};  // 5 m/s to the side of its heading
    d.voices.Update(d.v, 1.0f / 60);
  }
  EXPECT_TRUE(d.Loops().count("tyre_squeal"));
}

// The engine's layers cross-fade at equal power, so the level stays even between them.
TEST(VehicleVoicesTest, LayerGainsCrossFadeAtEqualPower) {
  std::vector<float> g;
  const auto& layers = VehicleVoices::Layers();
  // Reads `g` by reference, so it sees the latest LayerGains result. An unknown clip gives -1,
  // which fails the checks below.
  auto gainOf = [&](const char* clip) {
    for (size_t k = 0; k < layers.size(); ++k)
      if (std::string(layers[k].clip) == clip) return g[k];
    return -1.0f;
  };
  for (float rpm : {600.0f, 800.0f, 1000.0f, 1250.0f, 1800.0f, 2100.0f, 2300.0f})
    for (float load : {-1.0f, 0.0f, 1.0f}) {
      VehicleVoices::LayerGains(rpm, load, g);
      float power = 0;
      // Equal power means the squares sum to 1: two layers at 0.707 each give 0.5 + 0.5.
      for (float x : g) power += x * x;
      EXPECT_NEAR(power, 1, 1e-4f) << rpm << " rpm, load " << load;
    }
  VehicleVoices::LayerGains(1000, 1, g);
  EXPECT_NEAR(gainOf("engine_low_on"), 1, 1e-4f);
  EXPECT_NEAR(gainOf("engine_low_off"), 0, 1e-4f);
  VehicleVoices::LayerGains(1000, -1, g);
  EXPECT_NEAR(gainOf("engine_low_off"), 1, 1e-4f);
}

}  // namespace
}  // namespace bp
