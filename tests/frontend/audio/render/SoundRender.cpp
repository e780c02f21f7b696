// Renders each of the game's sounds, as the game plays them, to WAV files for listening:
//   sound_render OUTDIR
// The mixer runs on OpenAL's loopback device, exactly as in the game but without a device.
#include <cstdio>
#include <fstream>
#include <string>

#include "../AudioMix.hpp"

using namespace bp;

namespace {

// Writes 16-bit stereo PCM. All sizes are known from the mix, so the header goes out first and is
// never patched. Integers are written in memory order, which matches WAV's little-endian layout on
// a little-endian host.
void WriteWav(const std::string& path, const StereoMix& m) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  // Four bytes a frame: two channels of two bytes. One second is 44100 frames, 176400 bytes.
  uint32_t frames = static_cast<uint32_t>(m.left.size()), bytes = frames * 4;
  f.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 for "WAVE", 24 for the format chunk, 8 for the data
  // chunk's header, then the samples.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(StereoMix::kRate);
  u32(StereoMix::kRate * 4);
  u16(4);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i)
    for (float s : {m.left[i], m.right[i]}) {
      // Clamp before scaling, since a mixed sample beyond 1 would not fit in 16 bits: 1.2 becomes
      // 32767.
      float c = s > 1 ? 1 : (s < -1 ? -1 : s);
      u16(static_cast<uint16_t>(static_cast<int16_t>(c * 32767)));
    }
}

SoundView Listener(Vec3 at, float yaw = 0) {
  SoundView v;
  v.hasListener = true;
  v.listenerPosition = at;
  v.listenerRotation = Quat::Euler({0, yaw, 0});
  return v;
}

// The follow camera: 12 m behind and 5 m above the vehicle, looking along it.
void Follow(SoundView& v) {
  // Call this after the vehicle has moved in a step, or the listener trails it by a frame's
  // travel.
  v.listenerPosition = v.vehicle.position - v.vehicle.rotation.Forward() * 12 + Vec3{0, 5, 0};
  v.listenerRotation = v.vehicle.rotation;
}

// Direction comes from the reverse flag and distance from the size of `kmh`, so -5 with reverse
// set moves backwards, not forwards. Set `reverse` before calling.
void Move(SoundView& v, float kmh) {
  v.vehicle.speedKmh = kmh;
  float sign = v.vehicle.reverse ? -1.0f : 1.0f;
  v.vehicle.position =
      v.vehicle.position + v.vehicle.rotation.Forward() * (sign * std::fabs(kmh) / 3.6f / 60);
}

}  // namespace

// OUTDIR must already exist, as opening a file creates no folders. Returns 2 on wrong usage; a
// loopback device that fails to open exits with 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_render OUTDIR\n");
    return 2;
  }
  std::string out = argv[1];
  Log log;
  // Takes the view by value, so the steps of one sound never alter `car` for the next.
  auto render = [&](const char* name, SoundView v, float seconds,
                    const std::function<void(SoundView&, float)>& step = nullptr) {
    AudioMix mix;  // a fresh device each: nothing of the last sound carries over
    if (!mix.Open(log)) std::exit(1);
    StereoMix m = mix.Run(v, seconds, false, step);
    WriteWav(out + "/" + name + ".wav", m);
    std::printf("%s: %.1f s, rms %.3f\n", name, seconds, m.Rms());
  };
  SoundView car = Listener({});
  car.vehicle.present = true;

  render("engine_idle", car, 4, [](SoundView& v, float) { Follow(v); });
  render("engine_revs", car, 6, [](SoundView& v, float t) {
    // Up to full pedal over 3 s, then back to none by 4.5 s; the vehicle never moves, so the
    // engine revs at a standstill.
    v.vehicle.throttle = t < 3 ? t / 3 : std::max(0.0f, 1 - (t - 3) / 1.5f);
    Follow(v);
  });
  // Full pedal from a standstill to 70 km/h, then off the pedal (overrun) and braking.
  render("engine_pullaway", car, 16, [kmh = 0.0f](SoundView& v, float t) mutable {
    v.vehicle.throttle = t < 11 ? 1.0f : 0.0f;
    v.vehicle.brake = t > 13.5f && t < 15.5f ? 1.0f : 0.0f;
    // `kmh` lives in the lambda between frames. It reaches the 70 km/h cap after about 10.8 s,
    // coasts to 65 by 13.5 s, and braking takes it to about 15.
    kmh += (t < 11 ? 6.5f : (v.vehicle.brake > 0 ? -25.0f : -2.0f)) / 60;
    kmh = std::clamp(kmh, 0.0f, 70.0f);
    Move(v, kmh);
    Follow(v);
  });
  render("brakes_and_parking_brake", car, 9, [kmh = 30.0f](SoundView& v, float t) mutable {
    v.vehicle.brake = t < 2 ? 1.0f : 0.0f;
    v.vehicle.throttle = t > 7 ? 0.6f : 0.0f;
    // 30 km/h at 15 a second stops just as the brake is let go at 2 s. Five seconds at rest
    // without a pedal follow, then it pulls away.
    kmh = t < 2 ? std::max(0.0f, kmh - 15.0f / 60) : (t > 7 ? kmh + 4.0f / 60 : 0.0f);
    Move(v, kmh);
    Follow(v);
  });
  render("reversing", car, 5, [](SoundView& v, float t) {
    v.vehicle.reverse = t > 0.5f;
    v.vehicle.throttle = t > 1 ? -0.4f : 0.0f;
    Move(v, t > 1.5f ? -5.0f : 0.0f);
    Follow(v);
  });
  render("tight_turn", car, 5, [](SoundView& v, float t) {
    v.vehicle.throttle = 0.3f;
    v.vehicle.steerAngle = t < 4 ? 35.0f : 0.0f;
    Move(v, 7);
    Follow(v);
  });
  render("tyre_slide", car, 3, [](SoundView& v, float) {
    v.vehicle.speedKmh = 35;
    // Slides at 6 m/s across the heading. Move is not used, as it only travels along the heading.
    v.vehicle.position = v.vehicle.position + Vec3{6.0f / 60, 0, 0};
    v.listenerPosition = v.vehicle.position + Vec3{0, 5, -12};
  });
  render("horn", car, 3, [](SoundView& v, float t) {
    v.vehicle.horn = (t > 0.2f && t < 1.2f) || (t > 1.5f && t < 1.8f);
    Follow(v);
  });
  // A bus passing a camera at the roadside at 60 km/h: panning left to right, Doppler.
  SoundView pass = Listener({8, 2, 0}, -90);
  pass.vehicle.present = true;
  pass.vehicle.throttle = 0.6f;
  pass.vehicle.position = {0, 0, -70};
  // No Follow here: the listener stays put. At 16.7 m/s the bus draws level after about 4.2 s and
  // ends about as far beyond.
  render("passby", pass, 8.5f, [](SoundView& v, float) { Move(v, 60); });

  auto shots = [&](const char* name, std::vector<std::pair<float, SoundShot>> at, float seconds) {
    render(name, Listener({}), seconds, [at](SoundView& v, float t) {
      // Each frame takes the times from t up to, but not including, t + 1/60, so a shot at 0 goes
      // into the first frame. Run clears the shots after every frame, so a pushed one is not
      // repeated.
      for (auto& [when, shot] : at)
        if (t <= when && when < t + 1.0f / 60) v.shots.push_back(shot);
    });
  };
  shots("finish", {{0, {"fireworks", 1}}, {0, {"applause", 1}}}, 4);
  shots("ui", {{0, {"click", 1}}, {0.4f, {"click", 1}}, {0.8f, {"click", 1}}, {1.2f, {"coin", 1}}}, 2);
  auto impacts = [&](const char* name, SoundImpact::Kind kind, std::vector<float> impulses) {
    // Hits come 1.2 s apart and the length is 1.2 s a hit: three impulses sound at 0, 1.2 and 2.4
    // s of a 3.6 s file.
    render(name, Listener({}), 1.2f * impulses.size(), [=](SoundView& v, float t) {
      for (size_t i = 0; i < impulses.size(); ++i)
        if (t <= 1.2f * i && 1.2f * i < t + 1.0f / 60)
          v.impacts.push_back({kind, {0, 0, 4}, impulses[i]});
    });
  };
  impacts("impacts_cone", SoundImpact::Kind::Knock, {4, 15, 60});
  impacts("impacts_barrier", SoundImpact::Kind::Thud, {1500, 8000, 30000});
  impacts("impacts_water", SoundImpact::Kind::Splash, {20000, 60000});
  for (const char* setting : {"jungle", "snow", "desert", "mountain", "day", "night"}) {
    SoundView v = Listener({});
    v.loops.push_back({1, std::string("ambience_") + setting, 1, false, {}});
    // The temporary name lives until the whole call ends, so the pointer stays valid while render
    // uses it.
    render((std::string("ambience_") + setting).c_str(), v, 8);
  }
  return 0;
}
