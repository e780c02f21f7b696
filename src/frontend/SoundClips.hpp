// The game's sound clips, made in code at start-up (mono float samples).
#pragma once

#include <string>
#include <vector>

namespace bp {

constexpr int kSampleRate = 44100;

struct SoundClip {
  std::string name;
  std::vector<float> samples;  // -1..1
};

std::vector<SoundClip>
MakeSoundClips();  // "click", "coin", "fireworks", "applause", "beeper", "engine"

}  // namespace bp
