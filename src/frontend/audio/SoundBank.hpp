// The game's clips: every assets/sounds/*.ogg decoded once into an OpenAL buffer, with the
// volume group each belongs to. Needs the audio engine's context to be current.
#pragma once

#include <map>
#include <string>

namespace bp {

class Log;

class SoundBank {
 public:
  enum class Group { Engine, Effects, Ambience, Ui };
  struct Clip {
    unsigned buffer = 0;  // OpenAL buffer name
    Group group = Group::Effects;
    float seconds = 0;
    int channels = 1;     // stereo clips are never placed in the world
  };

  int Load(const std::string& dir, Log& log);  // clips loaded; a bad file is warned about, skipped
  const Clip* Find(const std::string& name) const;  // null if there is no such clip
  void Release();                                   // deletes the buffers
  ~SoundBank() { Release(); }

  static Group GroupOf(const std::string& name);  // by the name's prefix

 private:
  std::map<std::string, Clip> clips_;
};

}  // namespace bp
