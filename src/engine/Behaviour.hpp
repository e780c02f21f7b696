// The base of every script. The host calls its hooks; the script reaches the clock, the
// store, the scenes, links, the log, random numbers, physics queries and its own object's
// components through these accessors, never through globals. host() is for the engine's own
// scripts and the tools; game scripts keep to the rest.
//
// Hooks: Awake (created), Start (before its first update, once active), Update, LateUpdate,
// OnTriggerEnter, OnCollisionEnter. Fields and handlers are declared in the script's table
// (ScriptInfo.hpp), which the scene loader and calls by name use.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Components.hpp"
#include "engine/DelayedSequence.hpp"

namespace bp {

class Effects;

class Host;
class GameClock;
class SavedProgress;
class Log;
class SceneManager;
class Random;
class Input;
class Audio;
class Links;
class PhysicsBridge;
class ObjectTable;
struct Scene;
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
  GameClock& clock() const;
  SavedProgress& progress() const;
  Log& log() const;
  SceneManager& scenes() const;         // build list, loads, quitting
  Scene* activeScene() const;           // the scene being played (its skybox, name)
  Random& random() const;
  Input& input() const;
  Audio& audio() const;
  Links& links() const;                 // web pages the game opens
  PhysicsBridge& physics() const;       // ray casts, the player's vehicle
  Effects& effects() const;             // particles and camera moves that only show
  std::vector<Behaviour*> ScriptsOf(std::string_view className) const;  // in the active scene
  template <class T>
  Ref<T> ComponentRef() const { return Ref<T>(objects(), ownHandle()); }  // own object's T
  Host& host() const;                   // the whole host: engine scripts and tools only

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
  const ObjectTable* objects() const;
  ObjectHandle ownHandle() const;
  const ScriptInfo* info_ = nullptr;
  bool started_ = false;
  bool awoken_ = false;
};

}  // namespace bp
