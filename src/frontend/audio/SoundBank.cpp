/*
 * Loads a folder of Ogg Vorbis clips into OpenAL buffers and looks them up by file name without
 * the extension. Load decodes each file to 16-bit samples, uploads them and files the clip under a
 * volume group taken from its name. A file that fails is logged and skipped, so the others still
 * load. An OpenAL context must be current for Load and Release.
 */
#include "frontend/audio/SoundBank.hpp"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/Log.hpp"

namespace bp {

SoundBank::Group SoundBank::GroupOf(const std::string& name) {
  if (name.starts_with("engine_")) return Group::Engine;
  if (name.starts_with("ambience_")) return Group::Ambience;
  // This must match the whole name, unlike the prefixes above: "click_2" would fall to Effects.
  if (name == "click") return Group::Ui;
  return Group::Effects;
}

namespace {

// 16-bit samples of an Ogg Vorbis file, interleaved; false with a reason if it is not one.
bool Decode(const std::string& path, std::vector<int16_t>& pcm, int& channels, int& rate,
            std::string& error) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  vorbis_info* info = ov_info(&vf, -1);
  channels = info->channels;
  rate = static_cast<int>(info->rate);
  ogg_int64_t total = ov_pcm_total(&vf, -1);
  // The total counts samples per channel, hence the product; it is negative when unknown, and then
  // the vector just grows as needed.
  if (total > 0) pcm.reserve(static_cast<size_t>(total) * channels);
  char chunk[16384];
  int section = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. The result is in bytes, so 4096 bytes add
    // 2048 samples below.
    long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      ov_clear(&vf);
      error = "damaged audio data";
      return false;
    }
    auto* s = reinterpret_cast<const int16_t*>(chunk);
    pcm.insert(pcm.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  if (channels < 1 || channels > 2 || pcm.empty()) {
    error = "expected one or two channels of sound";
    return false;
  }
  return true;
}

}  // namespace

int SoundBank::Load(const std::string& dir, Log& log) {
  namespace fs = std::filesystem;
  // With an error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  std::error_code ec;
  std::vector<fs::path> files;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".ogg") files.push_back(e.path());
  if (ec) {
    log.Warning("Sound: cannot read " + dir + ": " + ec.message());
    return 0;
  }
  std::sort(files.begin(), files.end());
  for (auto& path : files) {
    std::vector<int16_t> pcm;
    int channels = 0, rate = 0;
    std::string error;
    if (!Decode(path.string(), pcm, channels, rate, error)) {
      log.Warning("Sound: " + path.string() + ": " + error);
      continue;
    }
    Clip c;
    c.channels = channels;
    // Samples divided by channels gives frames: 88200 stereo samples at 44100 Hz last one second.
    c.seconds = static_cast<float>(pcm.size() / channels) / static_cast<float>(rate);
    std::string name = path.stem().string();
    c.group = GroupOf(name);
    alGenBuffers(1, &c.buffer);
    alBufferData(c.buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
    // Reading the error also clears it, so one refused clip does not count against the next.
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &c.buffer);
      log.Warning("Sound: " + path.string() + ": the audio device refused it");
      continue;
    }
    clips_[name] = c;
  }
  return static_cast<int>(clips_.size());
}

const SoundBank::Clip* SoundBank::Find(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : &it->second;
}

// OpenAL will not delete a buffer still attached to a source, so the sources go first, as in
// AudioEngine::Close. Pointers from Find are invalid afterwards.
void SoundBank::Release() {
  for (auto& [name, c] : clips_) alDeleteBuffers(1, &c.buffer);
  clips_.clear();
}

}  // namespace bp
