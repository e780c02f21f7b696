/*
 * Plays the game on random input for a set number of frames and stops at the first failed check.
 * Run() owns the loop: a pass closes a covering ad or draws an action, times one Host::Frame, then
 * checks the scene and the saved values. When the game quits normally, or nothing could be pressed
 * for too long, a fresh host replaces the old one while the counters and the random generator live
 * on. Journal callbacks run on the store's writer thread and read no member but the journal
 * descriptor.
 */
#include "tools/Monkey.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "engine/Host.hpp"
#include "engine/Keys.hpp"
#include "engine/Log.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

namespace {

// The main menu's exit confirmation: pressing it ends the run.
bool IsQuitConfirm(const Button& b) {
  for (auto& cb : b.onClick)
    if (cb.handler == "All_mainbtnController" && cb.stringArg == "yes") return true;
  return false;
}

// The field must include its colon. The line is matched by prefix, then atol skips the blanks and
// stops at the unit, so "VmRSS:   5120 kB" gives 5120. An absent file or line gives 0.
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t n = std::char_traits<char>::length(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

std::string FloatText(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(f));
  return buf;
}

}  // namespace

// The generator is seeded from settings_, not from the parameter, which has been moved from by
// then; this relies on settings_ being declared before rng_.
Monkey::Monkey(MonkeySettings settings, MonkeyHooks hooks, Log& log)
    : settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      log_(log),
      rng_(settings_.seed) {
  // The callback captures this, so the destructor must remove it. It counts each distinct error
  // line even while there is no host, so a line first seen then is not printed later either.
  listener_ = log_.AddListener([this](LogLevel level, std::string_view text) {
    if (level != LogLevel::Error) return;
    lastError_ = std::string(text);
    if (errorLines_[lastError_]++ == 0 && host_)
      std::fprintf(stderr, "monkey: frame %lld: error line: %s\n", frames_, lastError_.c_str());
  });
}

// The host goes first, so that a last commit during shutdown still finds the journal open and a
// last error still finds the listener.
Monkey::~Monkey() {
  StopHost();
  log_.RemoveListener(listener_);
  if (journalFd_ >= 0) close(journalFd_);
}

long Monkey::ResidentKb() { return StatusKb("VmRSS:"); }
long Monkey::PeakResidentKb() { return StatusKb("VmHWM:"); }

// Returns false so that a check can end in "return Fail(...)". The number counts finished frames:
// a failure at the first start says frame 0.
bool Monkey::Fail(std::string what) {
  failure_ = "monkey: frame " + std::to_string(frames_) + ": " + what;
  return false;
}

// The journal of the store's writer thread, for the kill campaign. Before each commit, one line
// a key in the file format of --print-progress between "commit" and "end"; after the commit
// returned, "returned NS" with the monotonic clock's nanoseconds (or "failed"). Each record is a
// single write(): whatever the store holds after a kill is the state after some complete batch,
// at least the last one that returned before the writer's promise window began.
void Monkey::Journal(const std::vector<SavedProgress::Entry>& entries) {
  std::string batch = "commit\n";
  for (auto& e : entries) {
    batch += e.key;
    batch += e.type == SavedProgress::Type::Int ? " int " + std::to_string(e.i)
                                                : " float " + FloatText(e.f);
    batch += '\n';
  }
  batch += "end\n";
  JournalWrite(batch);
}

void Monkey::JournalReturned(bool committed) {
  if (!committed) return JournalWrite("failed\n");
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  JournalWrite("returned " + std::to_string(ns.count()) + "\n");
}

void Monkey::JournalWrite(const std::string& text) {
  if (journalFd_ < 0) return;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(journalFd_, p, left);
    if (n <= 0) break;
    p += n;
    left -= size_t(n);
  }
}

// Journal and hooks are put on the host before Boot(), so that nothing the boot commits escapes
// the journal. A failed boot leaves host_ set, and Run() clears it through StopHost().
bool Monkey::StartHost() {
  HostSettings hs;
  hs.assetsDir = settings_.assetsDir;
  hs.savePath = settings_.savePath;
  // Each restart shifts the seed: with seed 7, the third host gets 9.
  hs.seed = settings_.seed + uint64_t(restarts_);
  hs.ads = settings_.ads;
  hs.progressRules = AllKeys(limits_);
  host_ = std::make_unique<Host>(hs, log_);
  if (journalFd_ >= 0)
    host_->progress().SetJournal([this](const std::vector<SavedProgress::Entry>& e) { Journal(e); },
                                 [this](bool committed) { JournalReturned(committed); });
  if (hooks_.attach) attached_ = hooks_.attach(*host_);
  if (!host_->Boot()) return Fail("the game did not start: " + lastError_);
  buildNames_.clear();
  for (auto& e : host_->scenes().buildList()) buildNames_.push_back(e.name);
  return CheckAfterFrame(0, true);
}

void Monkey::StopHost() {
  if (!host_) return;
  host_->Shutdown();
  attached_.reset();  // the ad networks go before their host
  host_.reset();
}

bool Monkey::PressRandomButton(FrameInput& in) {
  Scene* scene = host_->activeScene();
  if (!scene) return false;
  std::vector<ObjectHandle> pressable;
  std::vector<ObjectHandle> quit;
  // Handles are gathered, not pointers, because the click is queued for the coming Host::Frame.
  // Buttons without an onClick entry are left out: counting them as presses would hide a dead end.
  host_->objects().ForEach([&](SceneObject& o) {
    if (o.sceneId() != scene->id || !o.activeInHierarchy()) return;
    if (auto* b = o.Get<Button>(); b && b->enabled && b->interactable && !b->onClick.empty()) {
      (IsQuitConfirm(*b) ? quit : pressable).push_back(o.handle());
    } else if (auto* t = o.Get<Toggle>(); t && t->enabled && t->interactable) {
      pressable.push_back(o.handle());
    }
  });
  // With both kinds present and quitChance 0.05, about one pick in twenty goes to an exit button.
  // If only exit buttons are left, one is taken at once, without a draw.
  if (!quit.empty() && (pressable.empty() || rng_.Value() < settings_.quitChance))
    pressable = quit;
  if (pressable.empty()) return false;
  ObjectHandle pick = pressable[size_t(rng_.RangeInt(0, int(pressable.size())))];
  in.ui.push_back({FrameInput::UIEvent::Kind::Click, pick.Packed(), 0});
  ++presses_;
  return true;
}

bool Monkey::MoveRandomSlider(FrameInput& in) {
  Scene* scene = host_->activeScene();
  if (!scene) return false;
  std::vector<std::pair<ObjectHandle, Slider*>> sliders;
  host_->objects().ForEach([&](SceneObject& o) {
    if (o.sceneId() != scene->id || !o.activeInHierarchy()) return;
    if (auto* s = o.Get<Slider>(); s && s->enabled && s->interactable) sliders.push_back({o.handle(), s});
  });
  if (sliders.empty()) return false;
  auto [h, s] = sliders[size_t(rng_.RangeInt(0, int(sliders.size())))];
  // The ends as well as values between: 0 is the edge case the menus treat specially.
  float r = rng_.Value();
  // A draw of 0.1 sets the minimum and 0.3 the maximum; from 0.4 up, a second draw picks a value
  // across the whole range.
  float v = r < 0.2f ? s->minValue : r < 0.4f ? s->maxValue : rng_.Range(s->minValue, s->maxValue);
  in.ui.push_back({FrameInput::UIEvent::Kind::SetValue, h.Packed(), v});
  return true;
}

void Monkey::ChooseAction(FrameInput& in) {
  if (actionFramesLeft_ > 0) {
    --actionFramesLeft_;
    in.throttle = throttle_;
    in.steer = steer_;
    in.brake = brake_;
    return;
  }
  // Clears the driving values so that a press or a wait does not go on driving. The drawing frame
  // itself sends no pedals: a drive chosen below goes out from the next frame on.
  throttle_ = steer_ = brake_ = 0;
  float r = rng_.Value();
  // One draw picks the action by bands: 45% press, 2% key release, 3% slider, 30% drive, 20% wait.
  if (r < 0.45f) {
    // Only a press that found something moves lastPress_. If that was at frame 1000, a failed try
    // at frame 4601 or later marks a dead end, which Run() acts on after the frame.
    if (PressRandomButton(in)) lastPress_ = frames_;
    else if (frames_ - lastPress_ > kDeadEndFrames) deadEnd_ = true;
    actionFramesLeft_ = rng_.RangeInt(2, 30);
  } else if (r < 0.47f) {
    in.keysReleased.push_back(rng_.RangeInt(KeyNone + 1, KeyCount));
  } else if (r < 0.5f) {
    MoveRandomSlider(in);
    actionFramesLeft_ = rng_.RangeInt(2, 10);
  } else if (r < 0.8f) {
    throttle_ = rng_.Value() < 0.75f ? rng_.Range(0.2f, 1.0f) : rng_.Range(-1.0f, 0.0f);
    steer_ = rng_.Value() < 0.3f ? 0 : rng_.Range(-1.0f, 1.0f);
    brake_ = rng_.Value() < 0.15f ? rng_.Range(0.0f, 1.0f) : 0;
    actionFramesLeft_ = rng_.RangeInt(20, 180);
  } else {
    actionFramesLeft_ = rng_.RangeInt(5, 90);
  }
}

// The first failed check is the one reported, and time comes first. A frame that takes exactly the
// limit passes.
bool Monkey::CheckAfterFrame(double ms, bool loaded) {
  double limit = loaded ? settings_.loadLimitMs : settings_.frameLimitMs;
  if (ms > limit) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "a frame %stook %.1f ms (limit %.0f ms)",
                  loaded ? "that loaded a scene " : "", ms, limit);
    return Fail(std::string(buf) + " in scene \"" + host_->scenes().ActiveSceneName() + "\"");
  }
  Scene* scene = host_->activeScene();
  if (!scene) return Fail("no active scene");
  int pos = scene->buildPosition;
  if (pos < 0 || size_t(pos) >= buildNames_.size() || buildNames_[size_t(pos)] != scene->name)
    return Fail("the active scene \"" + scene->name + "\" is not in the build list");
  // These attempts are recognised by the log's wording alone, so a change to either message must
  // be made here too.
  if (lastError_.find("is not in the build list") != std::string::npos ||
      lastError_.find("no scene at build position") != std::string::npos)
    return Fail("the game tried to leave the build list: " + lastError_);
  scenes_.insert(scene->name);
  auto broken = CheckProgressRanges(host_->progress(), limits_);
  if (!broken.empty())
    return Fail("saved key out of range in scene \"" + scene->name + "\": " + broken.front());
  return true;
}

int Monkey::Run() {
  std::string error;
  if (!ReadProgressLimits(settings_.assetsDir, limits_, error)) {
    failure_ = "monkey: " + error;
    std::fprintf(stderr, "%s\n", failure_.c_str());
    return 1;
  }
  if (settings_.journalPath) {
    // Append mode keeps earlier records. The journal must be open before StartHost(), which sets
    // the callbacks only for a valid descriptor.
    journalFd_ = open(settings_.journalPath->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (journalFd_ < 0) {
      failure_ = "monkey: cannot open the journal " + *settings_.journalPath;
      std::fprintf(stderr, "%s\n", failure_.c_str());
      return 1;
    }
  }
  bool ok = StartHost();
  lastPress_ = 0;
  using Clock = std::chrono::steady_clock;
  while (ok && frames_ < settings_.frames) {
    FrameInput in;
    if (hooks_.closeCoveringAd && hooks_.closeCoveringAd(*host_)) {
      ++adsClosed_;  // a frame under a full-screen ad: only its close control answers
    } else {
      ChooseAction(in);
    }
    int sceneBefore = host_->activeScene() ? host_->activeScene()->id : 0;
    auto t0 = Clock::now();
    // The step is a sixtieth of a second whatever the real time taken, so the run goes as fast as
    // the machine allows. Choosing the input is not timed.
    host_->Frame(1.0f / 60, in);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    ++frames_;
    bool loaded = !host_->activeScene() || host_->activeScene()->id != sceneBefore;
    double& slowest = loaded ? slowestLoadMs_ : slowestMs_;
    if (ms > slowest) {
      slowest = ms;
      (loaded ? slowestLoadScene_ : slowestScene_) = host_->scenes().ActiveSceneName();
    }
    if (host_->quitRequested()) {
      if (host_->exitCode() != 0) {
        ok = Fail("the game stopped with status " + std::to_string(host_->exitCode()) + ": " +
                  lastError_);
        break;
      }
      // The player confirmed exit: start the game again, as a player would.
      StopHost();
      // Counted before StartHost(), which adds it to the seed. Moving lastPress_ gives the new
      // game a full minute before a dead end, and the continue is possible because StartHost()
      // makes its own check.
      ++restarts_;
      ok = StartHost();
      lastPress_ = frames_;
      continue;
    }
    ok = CheckAfterFrame(ms, loaded);
    if (ok && deadEnd_) {
      // Nothing to press for a minute: the player can only leave the game and start it again.
      deadEnd_ = false;
      deadEnds_.insert(host_->scenes().ActiveSceneName());
      StopHost();
      ++restarts_;
      ok = StartHost();
      lastPress_ = frames_;
      continue;
    }
    if (ok && settings_.reportEvery > 0 && frames_ % settings_.reportEvery == 0) {
      std::printf("monkey: frame %lld, %zu scenes, rss %ld kB, peak rss %ld kB\n", frames_,
                  scenes_.size(), ResidentKb(), PeakResidentKb());
      std::fflush(stdout);
    }
  }
  // The summary needs no host, only members, and is printed after a failed run as well.
  StopHost();
  std::printf("%s\n", Summary().c_str());
  if (!ok) {
    std::fprintf(stderr, "%s\n", failure_.c_str());
    return 1;
  }
  return 0;
}

std::string Monkey::Summary() const {
  std::string s = "monkey: seed " + std::to_string(settings_.seed) + ", " +
                  std::to_string(frames_) + " frames, " + std::to_string(presses_) +
                  " presses, " + std::to_string(adsClosed_) + " frames under a full-screen ad, " +
                  std::to_string(restarts_) + " restarts; " + std::to_string(scenes_.size()) +
                  " scenes reached:";
  // Both passes follow build order: scenes reached, then those missed in brackets. If no host ever
  // booted, the list is empty and neither prints a name.
  for (auto& name : buildNames_)
    if (scenes_.count(name)) s += " \"" + name + "\"";
  for (auto& name : buildNames_)
    if (!scenes_.count(name)) s += " (not \"" + name + "\")";
  char slow[64];
  std::snprintf(slow, sizeof slow, "; slowest frame %.1f ms", slowestMs_);
  s += slow + (" in \"" + slowestScene_ + "\"");
  std::snprintf(slow, sizeof slow, ", slowest scene load %.1f ms", slowestLoadMs_);
  s += slow + (" (\"" + slowestLoadScene_ + "\")");
  if (!deadEnds_.empty()) {
    s += "; dead ends (nothing to press for a minute):";
    for (auto& name : deadEnds_) s += " \"" + name + "\"";
  }
  return s;
}

}  // namespace bp
