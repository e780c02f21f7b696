// The monkey: a seeded random player for soak runs. From build position 0 it presses random
// pressable buttons of the active scene, moves sliders, drives with random throttle, steer and
// brake, or waits, and closes full-screen ads. Confirming the main menu's exit ends the run as
// it would for a player; the monkey then starts the game again from position 0 on the same
// store. It stops with one error line when a frame takes too long (a frame that loads a scene
// has a budget of its own), the game leaves the build
// list's scenes, a scene fails to load, or a saved key leaves its range.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Random.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressInvariants.hpp"

namespace bp {

class Host;
class Log;
struct FrameInput;

struct MonkeySettings {
  uint64_t seed = 1;
  long long frames = 10000;
  std::string assetsDir;
  std::string savePath = ":memory:";
  bool ads = true;
  std::optional<std::string> journalPath;  // append every commit's values here (see Journal)
  double frameLimitMs = 100;               // a slower frame is an error
  double loadLimitMs = 1000;               // the same for a frame that loads a scene
  long long reportEvery = 100000;          // print frames, scenes and memory this often
  double quitChance = 0.05;                // a picked exit-confirm button is pressed this rarely
};

// What the layers above the platform put on each host the monkey starts.
struct MonkeyHooks {
  // Called after a host is made, before it boots; what it returns lives as long as the host.
  std::function<std::shared_ptr<void>(Host&)> attach;
  // Whether a full-screen ad covers the game; if so, press its close control.
  std::function<bool(Host&)> closeCoveringAd;
};

class Monkey {
 public:
  Monkey(MonkeySettings settings, MonkeyHooks hooks, Log& log);
  ~Monkey();

  int Run();  // 0: every frame ran clean; 1: stopped on an error (printed, also in failure())

  long long framesRun() const { return frames_; }
  int restarts() const { return restarts_; }
  long long presses() const { return presses_; }
  int adFrames() const { return adsClosed_; }  // frames spent closing a full-screen ad
  const std::set<std::string>& scenesReached() const { return scenes_; }
  const std::string& failure() const { return failure_; }
  std::string Summary() const;  // frames, restarts, presses, scenes reached

  // Memory of this process from /proc/self/status, in kB (0 where unknown).
  static long ResidentKb();
  static long PeakResidentKb();

 private:
  bool StartHost();
  void StopHost();
  void ChooseAction(FrameInput& in);
  bool PressRandomButton(FrameInput& in);
  bool MoveRandomSlider(FrameInput& in);
  bool CheckAfterFrame(double ms, bool loaded);
  bool Fail(std::string what);
  void Journal(const std::vector<SavedProgress::Entry>& entries);  // writer thread
  void JournalReturned(bool committed);                              // writer thread
  void JournalWrite(const std::string& text);

  MonkeySettings settings_;
  MonkeyHooks hooks_;
  Log& log_;
  Random rng_;
  ProgressLimits limits_;
  std::unique_ptr<Host> host_;
  std::shared_ptr<void> attached_;
  int listener_ = 0;
  int journalFd_ = -1;
  std::vector<std::string> buildNames_;

  // The action being carried out: held driving input, or a wait, for some more frames.
  static constexpr long long kDeadEndFrames = 3600;  // a minute with nothing to press
  int actionFramesLeft_ = 0;
  long long lastPress_ = 0;
  bool deadEnd_ = false;
  std::set<std::string> deadEnds_;
  float throttle_ = 0, steer_ = 0, brake_ = 0;

  long long frames_ = 0;
  int restarts_ = 0;
  long long presses_ = 0;
  int adsClosed_ = 0;
  std::set<std::string> scenes_;
  std::string lastError_;                      // the last error line of the log
  std::map<std::string, int> errorLines_;      // error lines seen, with counts
  std::string failure_;
  double slowestMs_ = 0, slowestLoadMs_ = 0;
  std::string slowestScene_, slowestLoadScene_;
};

}  // namespace bp
