// The base of every script. The host calls its hooks; the script reaches the clock, the
// store, the scenes and the rest of the host through these accessors, never through globals.
//
// Hooks: Awake (created), Start (before its first update, once active), Update, LateUpdate,
// OnTriggerEnter, OnCollisionEnter. Fields and handlers are declared in the script's table
// (ScriptInfo.hpp), which the scene loader and calls by name use.
#pragma once

#include <string>
#include <string_view>

#include "engine/Components.hpp"
#include "engine/DelayedSequence.hpp"

namespace bp {

class Host;
class GameClock;
class SavedProgress;
class Log;
class SceneManager;
class Random;
class Input;
class Audio;
class ScriptInfo;

// A physics contact as a script sees it: the other party and the tag that counts for it.
struct Contact {
  SceneObject& other;
  const std::string& tag;
};

class Behaviour : public Component {
 public:
  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnTriggerEnter(const Contact&) {}
  virtual void OnCollisionEnter(const Contact&) {}

  // --- the host, through this script's context
  Host& host() const;
  GameClock& clock() const;
  SavedProgress& progress() const;
  Log& log() const;
  SceneManager& scenes() const;
  Random& random() const;
  Input& input() const;
  Audio& audio() const;

  // --- timed behaviour
  void StartSequence(DelayedSequence sequence);            // first step runs now
  void Invoke(std::string method, float delaySeconds);     // call a method by name later
  bool IsInvoking(std::string_view method) const;
  void CancelInvoke(std::string_view method);
  bool CallMethod(std::string_view name);                  // a no-argument handler, by name

  const ScriptInfo& info() const { return *info_; }
  bool started() const { return started_; }
  bool isActiveAndEnabled() const;

 private:
  friend class Host;
  const ScriptInfo* info_ = nullptr;
  bool started_ = false;
  bool awoken_ = false;
};

}  // namespace bp
