// The game host: owns the object table, the active scene and the survivors' scene, the
// clock, the store, the timer queue, physics, input, audio, links and the log, and runs
// one frame at a time:
//   1 input and button clicks   2 physics (fixed 1/60 s steps of scaled time)
//   3 start, then update hooks  4 due sequences and delayed calls
//   5 late update hooks         6 destroys, a pending scene load, the store's commit
// While something covers the game (a full-screen ad) the host runs none of this: only the
// cover runs, on real time, and takes the player's input.
//
// Index: Boot, Frame, Shutdown | services (clock, progress, log, scenes, random, input, audio,
// links, scheduler, objects, physics, models, sceneFiles, settings) | scenes and objects (activeScene, Find,
// ScriptsOf, PressableButtons, Instantiate) | control (RequestQuit, Fatal, ClickButton,
// SetWidgetValue) | cover (a full-screen ad) | Attached, FindAttached, Current (what the layers
// above keep on a host) | frameHooks, sceneLoadedHooks, renderHooks.
//
// The rest of src/engine/: SceneObject, Ref and ObjectTable (objects and handles), Components
// and ComponentInfo (built-in components and their field tables), SceneLoader, SceneFiles and
// SceneManager (scene files, parsed once a run; the build list), Behaviour and ScriptInfo (scripts and their field tables),
// DelayedSequence and GameClock (timed behaviour), Log, Random, Math, Input, Keys, Links,
// Settings and SettingsKeeper (the player's settings file), CommandLine,
// RenderView/RenderViewBuilder/RenderPlan and SoundView (what the front end draws and plays),
// Frontend (the window side's interface); physics/, store/, ads/ below.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/Controls.hpp"
#include "engine/GameClock.hpp"
#include "engine/ScriptHooks.hpp"
#include "engine/Input.hpp"
#include "engine/Links.hpp"
#include "engine/Log.hpp"
#include "engine/ObjectTable.hpp"
#include "engine/Random.hpp"
#include "engine/RenderView.hpp"
#include "engine/Scene.hpp"
#include "engine/SceneManager.hpp"
#include "engine/store/ProgressValue.hpp"
#include "engine/DelayedSequence.hpp"
#include "engine/Effects.hpp"

namespace bp {

class SavedProgress;
class ModelLibrary;
class SceneFiles;
class PhysicsBridge;
class Behaviour;

struct HostSettings {
  std::string assetsDir;          // folder holding scenes/ and sounds/
  std::string savePath = ":memory:";
  uint64_t seed = 1;
  bool launchLinks = false;       // hand links to xdg-open (window runs only)
  bool ads = true;                // false: no ad network client at all
  bool houseAds = false;          // the house network (the game's own cards), not test ads
  ControlBindings keys = DefaultKeys();  // what key names do (scenario key and hold lines)
  // The game's saved keys with their types and ranges: stored values that break them are
  // repaired when the store opens (see SavedProgress::Repair).
  std::vector<ProgressRule> progressRules;
};

// A problem with a scene file: file, object path, field, what was wrong, in one line.
struct SceneError {
  std::string message;
};

class Host {
 public:
  explicit Host(HostSettings settings, Log& log);
  ~Host();

  bool Boot(std::optional<std::string> sceneName = std::nullopt);  // build list, first scene
  void Frame(float dt, const FrameInput& input = {});                // one whole frame
  void Shutdown();                                                   // commit and close

  // --- services
  GameClock& clock() { return clock_; }
  SavedProgress& progress() { return *progress_; }
  Log& log() { return log_; }
  SceneManager& scenes() { return scenes_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Audio& audio() { return audio_; }
  Links& links() { return links_; }
  SequenceScheduler& scheduler() { return scheduler_; }
  ObjectTable& objects() { return objects_; }
  PhysicsBridge& physics() { return *physics_; }
  ModelLibrary& models() { return *models_; }  // meshes and textures, loaded once a run
  SceneFiles& sceneFiles() { return *sceneFiles_; }  // scene and prefab files, parsed once a run
  Effects& effects() { return effects_; }       // what only shows: particles, skid marks
  const HostSettings& settings() const { return settings_; }

  // --- scenes and objects
  Scene* activeScene() { return active_.get(); }
  Scene& survivors() { return *survivors_; }
  SceneObject& CreateObject(std::string name, SceneObject* parent, int sceneId);
  SceneObject* Find(std::string_view path) const;   // in the active scene, by path
  void DontDestroyOnLoad(SceneObject& object);      // move to the survivors' scene
  std::vector<Behaviour*> Behaviours() const;       // live scripts, creation order
  std::vector<Behaviour*> ScriptsOf(std::string_view className) const;  // in the active scene
  std::vector<SceneObject*> PressableButtons() const;  // active, interactable, active scene
  SceneObject* PressableWithHandler(std::string_view handlers) const;  // "a|b": either; or null
  SceneObject* Instantiate(const std::string& prefab, Vec3 position, Quat rotation);

  // --- control
  bool quitRequested() const { return quit_; }
  int exitCode() const { return exitCode_; }
  void RequestQuit(int code = 0);
  void Fatal(const std::string& message);             // log, quit with status 2
  void ClickButton(ObjectHandle button);              // as if the player clicked it
  void SetWidgetValue(ObjectHandle widget, float value);

  // Called by the scene loader, objects and the scene manager.
  void RegisterScript(SceneObject& object, Behaviour& script, const class ScriptInfo& info);
  void DiscardObjects(const std::vector<SceneObject*>& objects);  // a load that failed
  void OnActiveChanged(SceneObject& object, bool wasActive);
  void OnDestroyRequested(SceneObject& object);
  void RequestLoad(int buildPosition, std::shared_ptr<AsyncLoad> async);
  bool loadPending() const { return pendingLoad_.has_value(); }
  // Runs a script call; false once a scene load is pending (the rest of the phase is skipped).
  bool RunScript(const std::function<void()>& call);

  // What a full-screen ad asks of the host, as a phone stops an app behind one: while
  // `covers` says so, Frame runs no frame of the game at all (no input, physics, script,
  // sequence, scaled or unscaled time, scene load); it only advances the cover on real time
  // and hands it the close control and Esc. Set by the ad layer; empty means nothing covers.
  struct Cover {
    std::function<bool()> covers;
    std::function<void(double realSeconds)> advance;  // every frame, covered or not
    std::function<bool()> close;                      // the close control or Esc was pressed
  };
  Cover cover;
  bool Covered() const { return cover.covers && cover.covers(); }

  // What Esc presses on the screen shown (a panel's close button, the pause button ...),
  // set by the layer that knows the screens; true if it pressed one. Runs before the
  // frame's key-bound buttons and clicks.
  std::function<bool(Host&)> backKey;

  // --- what the layers above keep on this host, one object per type (the ad service): made
  // on first use, destroyed with the host, after its scripts
  template <class T>
  T& Attached() {
    auto& slot = attached_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  T* FindAttached() const {
    auto it = attached_.find(std::type_index(typeid(T)));
    return it == attached_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  // The host made, booted or run last on this thread (null once it is gone): what a service
  // that scripts call by a global name (AdsManager::Instance) answers for.
  static Host* Current();

  // Hooks for the layers above the host (ads, autopilot): run every frame.
  std::vector<std::function<void(Host&)>> frameHooks;        // after input, before physics
  std::vector<std::function<void(Host&)>> sceneLoadedHooks;  // after a scene has started
  std::vector<std::function<void(Host&, RenderView&)>> renderHooks;  // add to what is drawn

 private:
  struct PendingLoad {
    int position;
    std::shared_ptr<AsyncLoad> async;
    int framesLeft;
  };
  void PerformLoad(int position);
  void StartPendingScripts();
  void RunUpdates(bool late);
  void EndOfFrame();
  void DestroyNow(SceneObject& object);
  void UnloadScene(Scene& scene);
  void ApplyInput(const FrameInput& input);

  HostSettings settings_;
  Log& log_;
  GameClock clock_;
  Random random_;
  Input input_;
  Audio audio_;
  Links links_;
  ObjectTable objects_;
  SequenceScheduler scheduler_;
  SceneManager scenes_;
  std::unique_ptr<SavedProgress> progress_;
  std::unique_ptr<PhysicsBridge> physics_;
  std::unique_ptr<ModelLibrary> models_;
  std::unique_ptr<SceneFiles> sceneFiles_;
  Effects effects_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> survivors_;
  struct ScriptEntry {
    ObjectHandle object;
    Behaviour* script;
    ScriptHooks hooks;  // the class's per-frame hooks: the others are never called
  };
  std::vector<ScriptEntry> scripts_;  // creation order
  std::vector<ObjectHandle> pendingDestroy_;
  std::optional<PendingLoad> pendingLoad_;
  int nextSceneId_ = 2;
  bool quit_ = false;
  int exitCode_ = 0;
  bool inFrame_ = false;
  bool loadedThisFrame_ = false;
  std::unordered_map<std::type_index, std::shared_ptr<void>> attached_;  // last: goes first
};

}  // namespace bp
