// What one frame sounds like, as plain data: the core fills it from the active scene, the
// driven vehicle and the physics; the front end's audio engine plays it. No audio header here.
//
//   SoundShot ...... a clip started this frame
//   SoundLoop ...... a looping clip that plays for as long as it is listed
//   DrivenVehicle .. what the player's vehicle is doing, for its engine, brakes and tyres
//   SoundView ...... all of it, with the listener and the volumes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/Math.hpp"

namespace bp {

// A clip by name (a file of assets/sounds/ without ".ogg"); an unknown name is warned about
// once and ignored.
struct SoundShot {
  std::string clip;
  float volume = 1;      // 0..1, under the clip's group and the global volume
  bool spatial = false;  // heard from `position`; otherwise the same in both ears
  Vec3 position;
};

struct SoundLoop {
  uint64_t id = 0;       // the sound source's object, the same every frame it plays
  std::string clip;
  float volume = 1;
  bool spatial = false;
  Vec3 position;
};

// The player's vehicle as its sounds need it. The audio side derives engine speed, gear and
// tyre slip from these.
struct DrivenVehicle {
  bool present = false;
  Vec3 position;           // the road point under the chassis centre
  Quat rotation;           // heading: forward is +Z
  float speedKmh = 0;      // signed: negative while rolling backwards
  bool reverse = false;    // reverse gear selected
  bool held = false;       // stopped dead by the game (kinematic), as at a level's end
  float throttle = 0;      // the player's pedals: -1..1, 0..1
  float brake = 0;
  float steerAngle = 0;    // degrees at the front wheels, right positive
  float maxSteerAngle = 35;
  bool horn = false;
};

struct SoundView {
  float volume = 1;        // the game's global volume
  SoundLevels levels;      // the player's mix
  bool paused = false;     // the game clock stands still (pause, fail, settings panels)
  bool hasListener = false;
  Vec3 listenerPosition;   // the camera shown
  Quat listenerRotation;   // looks along +Z, right is +X
  double time = 0;         // unscaled seconds since start, for the vehicle's timing
  std::vector<SoundShot> shots;
  std::vector<SoundLoop> loops;
  std::vector<SoundImpact> impacts;
  DrivenVehicle vehicle;
};

}  // namespace bp
