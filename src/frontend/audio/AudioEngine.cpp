#include "frontend/audio/AudioEngine.hpp"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/Log.hpp"

namespace bp {

namespace {
constexpr int kSources = 48;          // OpenAL Soft mixes up to 255 mono sources; we need fewer
constexpr int kImpactsPerFrame = 4;   // a pile-up is not forty knocks at once
constexpr float kReferenceMetres = 6;  // full level within this distance, then 1/distance
constexpr float kVehicleMetres = 15;   // a bus is big and loud: heard at full level further out
constexpr float kMaxMetres = 300;
constexpr float kTeleportSpeed = 60;  // m/s: faster than this is a cut, not motion (no Doppler)

ALCcontext* Ctx(void* c) { return static_cast<ALCcontext*>(c); }

// On a machine without a sound card the drivers below OpenAL print a dozen lines of their own
// to the terminal before we can say "running silent" once. OpenAL Soft keeps quiet when its log
// level is 0 (unless the player set one), and ALSA's library, which OpenAL loads on demand,
// takes an error handler: set it on the same library before OpenAL opens it.
void AlsaQuiet(const char*, int, const char*, int, const char*, ...) {}

void QuietDriverChatter() {
  static const bool done = [] {
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
      // Kept open for the run, so the handler stays with the library OpenAL uses.
      if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&AlsaQuiet);
    }
    return true;
  }();
  (void)done;
}
}  // namespace

struct AudioEngine::Device {
  ALCdevice* device = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  LPALDEFERUPDATESSOFT defer = nullptr;
  LPALPROCESSUPDATESSOFT process = nullptr;
};

AudioEngine::AudioEngine() : device_(std::make_unique<Device>()) {}
AudioEngine::~AudioEngine() { Close(); }

bool AudioEngine::Open(const std::string& soundsDir, Log& log) {
  Close();
  QuietDriverChatter();
  device_->device = alcOpenDevice(nullptr);
  if (!device_->device) {
    log.Warning("Sound: no audio device, running silent");
    return false;
  }
  context_ = alcCreateContext(device_->device, nullptr);
  if (!context_) {
    log.Warning("Sound: the audio device gives no context, running silent");
    Close();
    return false;
  }
  return Start(log, soundsDir);
}

bool AudioEngine::OpenLoopback(const std::string& soundsDir, Log& log, int rate) {
  Close();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    log.Warning("Sound: OpenAL has no loopback device, running silent");
    return false;
  }
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  device_->render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  device_->device = open ? open(nullptr) : nullptr;
  if (!device_->device || !device_->render) {
    log.Warning("Sound: cannot open a loopback device, running silent");
    return false;
  }
  // Plain stereo panning, no head model: what a test measures is the mix itself.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT, ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  context_ = alcCreateContext(device_->device, attrs);
  if (!context_) {
    log.Warning("Sound: the loopback device refuses stereo floats, running silent");
    Close();
    return false;
  }
  return Start(log, soundsDir);
}

bool AudioEngine::Start(Log& log, const std::string& soundsDir) {
  log_ = &log;
  alcMakeContextCurrent(Ctx(context_));
  if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
    device_->defer = reinterpret_cast<LPALDEFERUPDATESSOFT>(alGetProcAddress("alDeferUpdatesSOFT"));
    device_->process =
        reinterpret_cast<LPALPROCESSUPDATESSOFT>(alGetProcAddress("alProcessUpdatesSOFT"));
  }
  hasRadius_ = alIsExtensionPresent("AL_EXT_SOURCE_RADIUS");
  int clips = bank_.Load(soundsDir, log);
  if (clips == 0) log.Warning("Sound: no clips in " + soundsDir + ", running silent");
  voices_.resize(kSources);
  for (Voice& v : voices_) {
    alGenSources(1, &v.source);
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(v.source, AL_REFERENCE_DISTANCE, kReferenceMetres);
    alSourcef(v.source, AL_MAX_DISTANCE, kMaxMetres);
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(1);
  alSpeedOfSound(343.3f);
  if (alGetError() != AL_NO_ERROR) {
    log.Warning("Sound: the audio device would not set up its voices, running silent");
    Close();
    return false;
  }
  const ALCchar* name = alcGetString(device_->device, ALC_DEVICE_SPECIFIER);
  log.Info(std::string("Sound: OpenAL on ") + (name ? name : "a device") + ", " +
           std::to_string(clips) + " clips");
  return true;
}

void AudioEngine::Close() {
  if (context_) {
    alcMakeContextCurrent(Ctx(context_));
    for (Voice& v : voices_) alDeleteSources(1, &v.source);
    bank_.Release();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
    context_ = nullptr;
  }
  voices_.clear();
  shots_.clear();
  loops_.clear();
  if (device_->device) alcCloseDevice(device_->device);
  *device_ = Device{};
  vehicle_ = VehicleVoices{};
  lastTime_ = -1;
  held_ = false;
}

void AudioEngine::Render(float* stereo, int frames) {
  if (!device_->render || !context_) {
    std::fill(stereo, stereo + 2 * frames, 0.0f);
    return;
  }
  device_->render(device_->device, stereo, frames);
}

int AudioEngine::Voices() const { return static_cast<int>(shots_.size() + loops_.size()); }

AudioEngine::Voice* AudioEngine::Take() {
  for (Voice& v : voices_) {
    bool busy = std::find(shots_.begin(), shots_.end(), &v) != shots_.end();
    for (auto& [k, l] : loops_) busy = busy || l == &v;
    if (!busy) {
      v.touched = v.placed = false;
      return &v;
    }
  }
  return nullptr;
}

const SoundBank::Clip* AudioEngine::Clip(const std::string& name) {
  const SoundBank::Clip* c = bank_.Find(name);
  if (!c && warned_.insert(name).second) log_->Warning("Sound: no clip named \"" + name + "\"");
  return c;
}

float AudioEngine::GroupGain(SoundBank::Group g) const {
  const SoundLevels& l = view_.levels;
  float group = g == SoundBank::Group::Engine     ? l.engine
                : g == SoundBank::Group::Ambience ? l.ambience
                : g == SoundBank::Group::Ui       ? l.ui
                                                  : l.effects;
  auto unit = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
  return unit(view_.volume) * unit(l.master) * unit(group);
}

// Sources sit relative to the listener, in its axes (OpenAL's: right +X, up +Y, ahead -Z), so
// the game's own handedness never reaches OpenAL.
void AudioEngine::Place(Voice& v, bool spatial, Vec3 world, float dt, float reference) {
  if (!spatial) {
    alSource3f(v.source, AL_POSITION, 0, 0, 0);
    alSource3f(v.source, AL_VELOCITY, 0, 0, 0);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0);
    return;
  }
  Vec3 d = world - listenerPos_;
  alSource3f(v.source, AL_POSITION, Dot(d, listenerRight_), Dot(d, listenerUp_),
             -Dot(d, listenerForward_));
  Vec3 vel = dt > 0 && v.placed ? (world - v.last) * (1 / dt) : Vec3{};
  if (Length(vel) > kTeleportSpeed) vel = {};
  Vec3 rel = vel - listenerVel_;
  alSource3f(v.source, AL_VELOCITY, Dot(rel, listenerRight_), Dot(rel, listenerUp_),
             -Dot(rel, listenerForward_));
  alSourcef(v.source, AL_ROLLOFF_FACTOR, 1);
  alSourcef(v.source, AL_REFERENCE_DISTANCE, reference);
  // A bus is no point: close by it fills more of the stereo field than one ear.
  if (hasRadius_) alSourcef(v.source, AL_SOURCE_RADIUS, reference >= kVehicleMetres ? 4.0f : 0.0f);
  v.last = world;
  v.placed = true;
}

void AudioEngine::Shot(const std::string& clip, float gain, float pitch, bool spatial, Vec3 at,
                       float reference) {
  const SoundBank::Clip* c = Clip(clip);
  if (!c) return;
  Voice* v = Take();
  if (!v) return;  // every source is busy: this one goes unheard
  alSourcei(v->source, AL_BUFFER, static_cast<ALint>(c->buffer));
  alSourcei(v->source, AL_LOOPING, AL_FALSE);
  alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f) * GroupGain(c->group));
  alSourcef(v->source, AL_PITCH, pitch);
  Place(*v, spatial, at, 0, reference);
  alSourcePlay(v->source);
  shots_.push_back(v);
}

void AudioEngine::Keep(uint64_t key, const std::string& clip, float gain, float pitch,
                       bool spatial, Vec3 at, float dt, float reference) {
  const SoundBank::Clip* c = Clip(clip);
  if (!c) return;
  Voice* v = nullptr;
  if (auto it = loops_.find(key); it != loops_.end()) {
    v = it->second;
    ALint buffer = 0;
    alGetSourcei(v->source, AL_BUFFER, &buffer);
    if (static_cast<unsigned>(buffer) != c->buffer) {  // the same source, another clip now
      alSourceStop(v->source);
      alSourcei(v->source, AL_BUFFER, static_cast<ALint>(c->buffer));
      alSourcePlay(v->source);
    }
  } else {
    v = Take();
    if (!v) return;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(c->buffer));
    alSourcei(v->source, AL_LOOPING, AL_TRUE);
    alSourcePlay(v->source);
    loops_[key] = v;
  }
  alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f) * GroupGain(c->group));
  alSourcef(v->source, AL_PITCH, std::clamp(pitch, 0.5f, 2.0f));
  Place(*v, spatial && c->channels == 1, at, dt, reference);
  v->touched = true;
}

// Louder with the impulse, up to the blow that counts as full strength for its kind; heavier
// blows sound a little lower.
void AudioEngine::Impact(const SoundImpact& i) {
  struct Kind {
    const char* clip;
    float fullImpulse;  // N s
  };
  static const Kind kinds[] = {{"impact_knock", 60}, {"impact_thud", 30000}, {"splash", 60000}};
  const Kind& k = kinds[static_cast<int>(i.kind)];
  float strength = std::clamp(std::sqrt(std::max(i.impulse, 0.0f) / k.fullImpulse), 0.05f, 1.0f);
  Shot(k.clip, strength, 1.1f - 0.2f * strength, true, i.position, kReferenceMetres);
}

void AudioEngine::Listener(const SoundView& view, float dt) {
  if (!view.hasListener) return;
  Vec3 pos = view.listenerPosition;
  Vec3 vel = dt > 0 && lastTime_ >= 0 ? (pos - listenerPos_) * (1 / dt) : Vec3{};
  listenerVel_ = Length(vel) > kTeleportSpeed ? Vec3{} : vel;
  listenerPos_ = pos;
  listenerRight_ = view.listenerRotation.Right();
  listenerUp_ = view.listenerRotation.Up();
  listenerForward_ = view.listenerRotation.Forward();
}

void AudioEngine::HoldAll(bool hold) {
  held_ = hold;
  for (Voice* v : shots_) hold ? alSourcePause(v->source) : alSourcePlay(v->source);
  for (auto& [k, v] : loops_) hold ? alSourcePause(v->source) : alSourcePlay(v->source);
}

void AudioEngine::Frame(const SoundView& view, bool covered) {
  if (Silent()) return;
  if (covered != held_) HoldAll(covered);
  if (covered) return;
  float dt = lastTime_ < 0 ? 1.0f / 60 : std::clamp(float(view.time - lastTime_), 0.0f, 0.1f);
  view_.volume = view.volume;
  view_.levels = view.levels;
  if (device_->defer) device_->defer();
  Listener(view, dt);
  lastTime_ = view.time;

  std::erase_if(shots_, [](Voice* v) {
    ALint state = 0;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED || state == AL_INITIAL;
  });
  for (auto& [key, v] : loops_) v->touched = false;

  for (const SoundShot& s : view.shots)
    Shot(s.clip, s.volume, 1, s.spatial, s.position, kReferenceMetres);
  int impacts = 0;
  for (const SoundImpact& i : view.impacts)
    if (impacts++ < kImpactsPerFrame) Impact(i);
  for (const SoundLoop& l : view.loops)
    Keep(l.id, l.clip, l.volume, 1, l.spatial, l.position, dt, kReferenceMetres);

  // While the game stands still the driver's feet are off the pedals.
  DrivenVehicle car = view.vehicle;
  if (view.paused) car.throttle = car.brake = 0;
  vehicle_.Update(car, dt);
  for (const auto& l : vehicle_.Loops())
    Keep(l.key, l.clip, l.gain, l.pitch, true, l.position, dt, kVehicleMetres);
  for (const auto& s : vehicle_.TakeShots())
    Shot(s.clip, s.gain, s.pitch, true, s.position, kVehicleMetres);

  // Loops nobody asked for this frame stop: their source went, or its object was switched off.
  for (auto it = loops_.begin(); it != loops_.end();) {
    if (it->second->touched) {
      ++it;
      continue;
    }
    alSourceStop(it->second->source);
    alSourcei(it->second->source, AL_BUFFER, 0);
    it = loops_.erase(it);
  }
  if (device_->process) device_->process();
}

}  // namespace bp
