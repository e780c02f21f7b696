// What the host knows of sound: the game's global volume, the player's mix, and the impacts
// the physics reported this frame. The front end's audio engine turns them into sound.
//
//   SoundLevels ... the five volumes of the settings file and the settings panel
//   SoundImpact ... a collision that began this frame, with its impulse
//   Audio ......... the host's sound state, reached by scripts through Behaviour::audio()
#pragma once

#include <vector>

#include "engine/Math.hpp"

namespace bp {

// The player's mix, each 0..1; every sound is scaled by master and by its own group, all under
// the game's global volume (the sound slider and the sound on/off buttons).
struct SoundLevels {
  float master = 1;
  float engine = 1;    // the driven vehicle's engine
  float effects = 1;   // brakes, beeper, horn, tyres, impacts, the finish, pick-ups
  float ambience = 1;  // birds, wind, traffic, crickets
  float ui = 1;        // button clicks
  constexpr bool operator==(const SoundLevels&) const = default;
};

// A collision that began in this frame's physics, as the sound side hears it.
struct SoundImpact {
  enum class Kind { Knock, Thud, Splash } kind = Kind::Thud;  // light body, heavy body, water
  Vec3 position;      // world point of the touch
  float impulse = 0;  // N s the bodies were pushed apart with (splash: mass times speed)
};

class Audio {
 public:
  float volume = 1;                  // the game's global volume: 0 silent .. 1 full
  SoundLevels levels;                // the player's mix (settings file, settings panel)
  std::vector<SoundImpact> impacts;  // this frame's, emptied as each frame starts
};

}  // namespace bp
