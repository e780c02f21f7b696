/*
 * Carries scenes of scripted objects from boot to quit. Boot checks the build list and calls
 * PerformLoad, which replaces the active scene, then wakes and starts its scripts; Frame runs the
 * phases in a fixed order and closes with EndOfFrame. The script list holds plain pointers, so the
 * update passes look up an entry's object handle before they touch its script, and dead entries
 * are swept after destroys. An immediate load asked for inside a frame waits in pendingLoad_ until
 * RunScript's call has returned; loadedThisFrame_ then makes the remaining phases stand aside,
 * since the scene they belonged to is gone.
 */
#include "engine/Host.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Behaviour.hpp"
#include "engine/Keys.hpp"
#include "engine/ModelLibrary.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneFiles.hpp"
#include "engine/SceneLoader.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

namespace {
// One per thread. Frame, Boot, ClickButton and others set it again on entry, so several hosts on
// one thread can take turns.
thread_local Host* current = nullptr;
constexpr int kSurvivorsSceneId = 1;
// Bounds the loop in PerformLoad, which would otherwise never end if two scenes asked for each
// other in Start.
constexpr int kMaxChainedLoads = 16;
}  // namespace

Host::Host(HostSettings settings, Log& log)
    : settings_(std::move(settings)),
      log_(log),
      random_(settings_.seed),
      links_(log, settings_.launchLinks),
      scheduler_(clock_),
      scenes_(*this),
      physics_(std::make_unique<PhysicsBridge>(*this)),
      models_(std::make_unique<ModelLibrary>(settings_.assetsDir)),
      sceneFiles_(std::make_unique<SceneFiles>()),
      survivors_(std::make_unique<Scene>()) {
  survivors_->id = kSurvivorsSceneId;
  survivors_->name = "DontDestroyOnLoad";
  // True only while an immediate load waits; a background load still counting down has framesLeft
  // above 0 and does not stop the pass.
  scheduler_.stopPass = [this] { return pendingLoad_ && pendingLoad_->framesLeft == 0; };
  progress_ = SavedProgress::Open(settings_.savePath, log_);
  progress_->Repair(settings_.progressRules);
  current = this;
}

Host* Host::Current() { return current; }

Host::~Host() {
  if (current == this) current = nullptr;
  // Scripts go before the services they may reach in their destructors.
  if (active_) UnloadScene(*active_);
  UnloadScene(*survivors_);
  if (progress_) progress_->Flush();
}

// Without a name the scene at position 0 is loaded. False covers a bad build list, an unknown
// name, a scene that fails to load, and a quit asked for by the first scene's own scripts.
bool Host::Boot(std::optional<std::string> sceneName) {
  current = this;
  std::string buildFile = settings_.assetsDir + "/scenes/build.json";
  try {
    nlohmann::json doc = SceneLoader::ReadJson(buildFile);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
      throw SceneError{buildFile + ": -: scenes: expected a list of {name, file}"};
    std::vector<SceneManager::Entry> list;
    for (auto& e : doc["scenes"]) {
      if (!e.is_object() || !e.value("name", nlohmann::json()).is_string() ||
          !e.value("file", nlohmann::json()).is_string())
        throw SceneError{buildFile + ": -: scenes: each entry needs a name and a file"};
      std::string f = e["file"];
      // The name is appended to the scenes folder's path, so "../a.json" and "/a.json" are both
      // refused here, before any load uses them.
      if (f.find("..") != std::string::npos || f.empty() || f[0] == '/')
        throw SceneError{buildFile + ": -: scenes: file \"" + f + "\" must lie in scenes/"};
      list.push_back({e["name"], f});
    }
    if (list.empty()) throw SceneError{buildFile + ": -: scenes: the build list is empty"};
    scenes_.SetBuildList(std::move(list));
  } catch (const SceneError& e) {
    Fatal(e.message);
    return false;
  }
  int pos = 0;
  if (sceneName) {
    pos = scenes_.PositionOf(*sceneName);
    if (pos < 0) {
      Fatal("scene \"" + *sceneName + "\" is not in the build list");
      return false;
    }
  }
  PerformLoad(pos);
  return !quit_;
}

void Host::Fatal(const std::string& message) {
  log_.Error(message);
  quit_ = true;
  exitCode_ = 2;
}

void Host::RequestQuit(int code) {
  quit_ = true;
  exitCode_ = code;
}

void Host::Shutdown() {
  current = this;
  // Every write of the run is on disk before the game exits.
  if (progress_) progress_->Flush();
}

// --- objects ---------------------------------------------------------------------------

SceneObject& Host::CreateObject(std::string name, SceneObject* parent, int sceneId) {
  // The reference outlives the move of the pointer, because the object itself stays where it is.
  // An object without a parent is not entered in a scene's roots here; that is left to the caller.
  auto o = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& ref = *o;
  ref.sceneId_ = sceneId;
  ref.handle_ = objects_.Add(std::move(o));
  if (parent) ref.SetParent(parent);
  return ref;
}

void Host::RegisterScript(SceneObject& object, Behaviour& script, const ScriptInfo& info) {
  script.info_ = &info;
  scripts_.push_back({object.handle(), &script, info.hooks});
}

// Handles are gathered before the first removal, since the pointers die with their objects. Going
// backwards removes later objects first, and cutting both parent and child links leaves no
// survivor pointing at a removed one.
void Host::DiscardObjects(const std::vector<SceneObject*>& created) {
  std::vector<ObjectHandle> handles;
  for (auto* o : created) handles.push_back(o->handle());
  for (auto it = handles.rbegin(); it != handles.rend(); ++it)
    if (SceneObject* o = objects_.Get(*it)) {
      if (o->parent_) std::erase(o->parent_->children_, o);
      o->parent_ = nullptr;
      o->children_.clear();
      objects_.Remove(*it);
    }
  std::erase_if(scripts_, [this](const ScriptEntry& e) { return !objects_.Get(e.object); });
}

// "/Canvas/Panel/Close" loses its leading slash, picks the first root named Canvas, then asks it
// for Panel and that for Close. A missing step gives null; a second root of the same name is not
// tried.
SceneObject* Host::Find(std::string_view path) const {
  if (!active_) return nullptr;
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  SceneObject* cur = nullptr;
  for (auto h : active_->roots)
    if (auto* o = objects_.Get(h); o && o->name() == first) {
      cur = o;
      break;
    }
  while (cur && slash != std::string_view::npos) {
    path = path.substr(slash + 1);
    slash = path.find('/');
    cur = cur->FindChild(path.substr(0, slash));
  }
  return cur;
}

void Host::DontDestroyOnLoad(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent()) root = root->parent();
  // The whole tree moves, not just the object given. Leaving early here keeps a root from being
  // listed twice when it is asked for again.
  if (root->sceneId_ == kSurvivorsSceneId) return;
  if (active_) std::erase(active_->roots, root->handle());
  survivors_->roots.push_back(root->handle());
  std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
    // UnloadScene and ScriptsOf go by this id, so children must carry it too, or their scripts'
    // timers would be cancelled with the old scene.
    o.sceneId_ = kSurvivorsSceneId;
    for (auto* c : o.children()) mark(*c);
  };
  mark(*root);
}

std::vector<Behaviour*> Host::Behaviours() const {
  std::vector<Behaviour*> out;
  for (auto& e : scripts_)
    if (objects_.Get(e.object)) out.push_back(e.script);
  return out;
}

std::vector<Behaviour*> Host::ScriptsOf(std::string_view className) const {
  std::vector<Behaviour*> out;
  if (!active_) return out;
  for (auto& e : scripts_)
    if (SceneObject* o = objects_.Get(e.object);
        o && o->sceneId() == active_->id && e.script->info().name == className)
      out.push_back(e.script);
  return out;
}

std::vector<SceneObject*> Host::PressableButtons() const {
  std::vector<SceneObject*> out;
  if (!active_) return out;
  objects_.ForEach([&](SceneObject& o) {
    if (o.sceneId() != active_->id || !o.activeInHierarchy()) return;
    if (auto* b = o.Get<Button>(); b && b->enabled && b->interactable) out.push_back(&o);
  });
  return out;
}

SceneObject* Host::Instantiate(const std::string& prefab, Vec3 position, Quat rotation) {
  if (!active_) return nullptr;
  SceneLoader loader(*this, settings_.assetsDir);
  size_t firstScript = scripts_.size();
  try {
    SceneObject& o = loader.Instantiate(*active_, prefab, nullptr, position, rotation);
    // Entries from firstScript on belong to the new prefab. They are woken now, but Start is left
    // to the next RunUpdates(false) pass that counts them.
    for (size_t i = firstScript; i < scripts_.size(); ++i) {
      Behaviour* b = scripts_[i].script;
      b->awoken_ = true;
      RunScript([b] { b->Awake(); });
    }
    physics_->OnActiveChanged(o);
    return &o;
  } catch (const SceneError& e) {
    log_.Error(e.message);
    return nullptr;
  }
}

void Host::OnActiveChanged(SceneObject& root, bool wasActive) {
  // Scripts that stop being active lose their sequences.
  if (wasActive) {
    std::function<void(SceneObject&)> stop = [&](SceneObject& o) {
      // The root has just been switched off itself, so its own flag is ignored. A child that is
      // switched off was inactive before this change, and its subtree is passed over.
      if (&o != &root && !o.activeSelf()) return;
      for (auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) scheduler_.CancelSequences(*b);
      for (auto* ch : o.children()) stop(*ch);
    };
    stop(root);
  }
  physics_->OnActiveChanged(root);
}

void Host::OnDestroyRequested(SceneObject& object) {
  // The object lives on until EndOfFrame. A handle is kept, not a pointer, so one queued twice or
  // already destroyed with its parent is simply not found then.
  pendingDestroy_.push_back(object.handle());
  physics_->OnDestroy(object);
}

// Children go first, and each call takes itself out of its parent's list, which is what ends the
// loop. Entries in scripts_ are left behind for the caller to sweep.
void Host::DestroyNow(SceneObject& object) {
  while (!object.children_.empty()) DestroyNow(*object.children_.back());
  for (auto& c : object.components())
    if (auto* b = dynamic_cast<Behaviour*>(c.get())) scheduler_.CancelAll(*b);
  if (object.parent_) std::erase(object.parent_->children_, &object);
  object.parent_ = nullptr;
  ObjectHandle h = object.handle();
  if (active_) std::erase(active_->roots, h);
  std::erase(survivors_->roots, h);
  objects_.Remove(h);
}

void Host::UnloadScene(Scene& scene) {
  // Timers of the whole scene are cancelled before the first object dies, while the script
  // pointers still hold.
  for (auto& e : scripts_)
    if (SceneObject* o = objects_.Get(e.object); o && o->sceneId() == scene.id)
      scheduler_.CancelAll(*e.script);
  // A copy, because DestroyNow erases from the very list being walked.
  auto roots = scene.roots;
  for (auto h : roots)
    if (SceneObject* o = objects_.Get(h)) {
      physics_->OnDestroy(*o);
      DestroyNow(*o);
    }
  scene.roots.clear();
  std::erase_if(scripts_, [this](const ScriptEntry& e) { return !objects_.Get(e.object); });
  objects_.CompactOrder();
}

// --- scene loads -----------------------------------------------------------------------

void Host::RequestLoad(int position, std::shared_ptr<AsyncLoad> async) {
  // A later request replaces an earlier one that has not happened yet.
  int frames = async ? std::max(1, scenes_.backgroundFrames) : 0;
  // An immediate load has 0 frames left, a background one at least 1. The count is worked out
  // first, as the move empties async.
  pendingLoad_ = PendingLoad{position, std::move(async), frames};
  // Outside a frame (a scenario pressing a button, boot) an immediate load happens now.
  if (!inFrame_ && !pendingLoad_->async) {
    int pos = pendingLoad_->position;
    pendingLoad_.reset();
    PerformLoad(pos);
  }
}

// The load happens after the call returns, so no script has its scene destroyed beneath it by its
// own request. False means a load has taken place this frame: callers must return without touching
// objects or scripts they held.
bool Host::RunScript(const std::function<void()>& call) {
  call();
  if (pendingLoad_ && pendingLoad_->framesLeft == 0 && inFrame_) {
    int pos = pendingLoad_->position;
    // Cleared before loading, so that a request made by the new scene's scripts is kept and not
    // wiped.
    pendingLoad_.reset();
    PerformLoad(pos);
    loadedThisFrame_ = true;
  }
  return !loadedThisFrame_;
}

void Host::PerformLoad(int position) {
  for (int chain = 0; chain < kMaxChainedLoads; ++chain) {
    const auto& entry = scenes_.buildList().at(size_t(position));
    std::string file = settings_.assetsDir + "/scenes/" + entry.file;
    std::shared_ptr<AsyncLoad> async;

    progress_->Checkpoint();  // on the writer thread: the load never waits for it
    if (active_) UnloadScene(*active_);
    active_ = std::make_unique<Scene>();
    // Ids rise from 2 and are not reused, as 1 belongs to the survivors; objects of an old scene
    // can't pass for the new one's.
    active_->id = nextSceneId_++;
    active_->name = entry.name;
    active_->buildPosition = position;
    size_t firstScript = scripts_.size();
    try {
      SceneLoader(*this, settings_.assetsDir).LoadScene(*active_, file);
    } catch (const SceneError& e) {
      // The old scene is already gone by now, so there is nothing to return to and the run ends.
      Fatal(e.message);
      return;
    }
    log_.Info("scene " + entry.name);

    // Awake every new script, then start the active ones, in creation order.
    bool saved = inFrame_;
    // Set even during Boot, so that RequestLoad only records a load and does not nest a second
    // PerformLoad inside these loops.
    inFrame_ = true;
    for (size_t i = firstScript; i < scripts_.size(); ++i) {
      Behaviour* b = scripts_[i].script;
      b->awoken_ = true;
      // Called directly, not through RunScript, which would start a requested load in the middle
      // of this one.
      b->Awake();
    }
    physics_->OnSceneStarted(active_->id);
    // Any pending load ends the starting early. If it is a background one, the scripts passed over
    // are started by the next RunUpdates(false).
    for (size_t i = firstScript; i < scripts_.size() && !pendingLoad_; ++i) {
      Behaviour* b = scripts_[i].script;
      if (objects_.Get(scripts_[i].object) && b->isActiveAndEnabled() && !b->started_) {
        b->started_ = true;
        b->Start();
      }
    }
    inFrame_ = saved;
    for (auto& hook : sceneLoadedHooks) hook(*this);
    // Only an immediate request goes round again: if scene 0 asks for 3 in Start, the next pass
    // unloads 0 and loads 3. A background request stays pending for EndOfFrame.
    if (!pendingLoad_ || pendingLoad_->framesLeft != 0) return;
    position = pendingLoad_->position;
    pendingLoad_.reset();
  }
  Fatal("scenes keep loading each other at start");
}

// --- the frame -------------------------------------------------------------------------

void Host::ApplyInput(const FrameInput& in) {
  input_.throttle = std::clamp(in.throttle, -1.0f, 1.0f);
  input_.steer = std::clamp(in.steer, -1.0f, 1.0f);
  input_.brake = std::clamp(in.brake, 0.0f, 1.0f);
  input_.horn = in.horn;
  input_.SetKeysReleased(in.keysReleased);
  // Esc (and the gamepad's B and Start) press the screen's way back; when they did, that
  // press is spent (Esc is also the pause key, which the way back covers while driving).
  bool backPressed = false;
  if (backKey && input_.GetKeyUp(KeyEscape)) RunScript([&] { backPressed = backKey(*this); });
  // A key that works an on-screen button (camera, pause) clicks it as a finger would.
  for (auto& handlers : in.buttons) {
    // One load or a used way back ends the key-bound presses; the clicks below still count after a
    // way back.
    if (loadedThisFrame_ || backPressed) break;
    if (SceneObject* o = PressableWithHandler(handlers)) ClickButton(o->handle());
  }
  for (auto& e : in.ui) {
    if (loadedThisFrame_) break;
    if (e.kind == FrameInput::UIEvent::Kind::Click) ClickButton(ObjectHandle::Unpack(e.handle));
    else SetWidgetValue(ObjectHandle::Unpack(e.handle), e.value);
  }
}

SceneObject* Host::PressableWithHandler(std::string_view handlers) const {
  // Buttons are the outer loop, so the earlier button wins, whatever the order of names. With
  // "Pause|Camera", bar is 5 and gives "Pause", then from is 6 and bar 12 gives "Camera"; from
  // becomes 13 and the loop ends.
  for (SceneObject* o : PressableButtons())
    for (auto& cb : o->Get<Button>()->onClick)
      for (size_t from = 0; from <= handlers.size();) {
        size_t bar = std::min(handlers.find('|', from), handlers.size());
        if (cb.handler == handlers.substr(from, bar - from)) return o;
        from = bar + 1;
      }
  return nullptr;
}

void Host::ClickButton(ObjectHandle handle) {
  current = this;
  if (Covered()) return;  // nothing behind a full-screen ad can be pressed
  SceneObject* o = objects_.Get(handle);
  if (!o || !o->activeInHierarchy()) return;
  // Copied, because a handler may load a scene and destroy the button that owns the list.
  std::vector<ClickBinding> bindings;
  if (auto* b = o->Get<Button>(); b && b->enabled && b->interactable) bindings = b->onClick;
  else if (auto* t = o->Get<Toggle>(); t && t->enabled && t->interactable) {
    // Flipped before the handlers run, so they read the new state.
    t->isOn = !t->isOn;
    bindings = t->onChange;
  } else {
    return;
  }
  for (auto& cb : bindings) {
    SceneObject* target = objects_.Get(cb.target);
    if (!target) continue;
    for (auto& c : target->components()) {
      auto* beh = dynamic_cast<Behaviour*>(c.get());
      if (!beh || !beh->info_) continue;
      const ScriptInfo::HandlerInfo* h = beh->info_->FindHandler(cb.handler);
      if (!h) continue;
      if (!RunScript([&] { h->call(*beh, cb); })) return;
      // A binding calls one script per target: the first component whose class has that handler.
      break;
    }
  }
}

void Host::SetWidgetValue(ObjectHandle handle, float value) {
  current = this;
  SceneObject* o = objects_.Get(handle);
  if (!o || !o->activeInHierarchy()) return;
  if (auto* s = o->Get<Slider>(); s && s->interactable) s->SetValue(value);
}

void Host::RunUpdates(bool late) {
  // Scripts created during this pass wait for the next frame.
  size_t count = scripts_.size();
  if (!late) {
    for (size_t i = 0; i < count; ++i) {
      // A copy, since a script that creates others can make scripts_ grow and move its entries.
      auto e = scripts_[i];
      SceneObject* o = objects_.Get(e.object);
      if (!o || e.script->started_ || !e.script->isActiveAndEnabled()) continue;
      e.script->started_ = true;
      if (!RunScript([&] { e.script->Start(); })) return;
    }
  }
  // Starts are all done before the first Update. The late pass starts nothing, so a script created
  // during Update gets no LateUpdate this frame.
  for (size_t i = 0; i < count && i < scripts_.size(); ++i) {
    auto e = scripts_[i];
    if (!(late ? e.hooks.lateUpdate : e.hooks.update)) continue;
    if (!objects_.Get(e.object) || !e.script->started_ || !e.script->isActiveAndEnabled()) continue;
    if (!RunScript([&] { late ? e.script->LateUpdate() : e.script->Update(); })) return;
  }
}

void Host::Frame(float dt, const FrameInput& in) {
  current = this;
  if (quit_) return;
  if (Covered()) {
    // The game stands exactly where the ad found it; the ad's own timers run on.
    if (cover.advance) cover.advance(dt);
    bool esc = std::find(in.keysReleased.begin(), in.keysReleased.end(), KeyEscape) !=
               in.keysReleased.end();
    if ((in.closeAd || esc) && cover.close) cover.close();
    return;
  }
  inFrame_ = true;
  // Cleared before input, because a click can already load a scene. From then on only EndOfFrame
  // still runs.
  loadedThisFrame_ = false;
  clock_.BeginFrame(dt);
  audio_.impacts.clear();
  ApplyInput(in);
  // Unscaled time keeps the cover's timers going while the game's own time is slowed or stopped.
  if (cover.advance && !loadedThisFrame_) cover.advance(clock_.unscaledDeltaTime());
  for (auto& hook : frameHooks) {
    if (loadedThisFrame_) break;
    RunScript([&] { hook(*this); });
  }
  if (!loadedThisFrame_) physics_->Advance(clock_.deltaTime());
  if (!loadedThisFrame_) RunUpdates(false);
  if (!loadedThisFrame_) scheduler_.RunDue();
  if (pendingLoad_ && pendingLoad_->framesLeft == 0 && !loadedThisFrame_) {
    // The empty call is enough: RunScript performs a waiting load after whatever it runs.
    RunScript([] {});  // a load asked for by the last sequence step
  }
  if (!loadedThisFrame_) RunUpdates(true);
  EndOfFrame();
  inFrame_ = false;
}

void Host::EndOfFrame() {
  // Taken out first, so a destroy asked for while these objects die is queued for the next frame
  // and does not disturb this loop.
  auto doomed = std::move(pendingDestroy_);
  pendingDestroy_.clear();
  for (auto h : doomed)
    if (SceneObject* o = objects_.Get(h)) DestroyNow(*o);
  if (!doomed.empty()) {
    std::erase_if(scripts_, [this](const ScriptEntry& e) { return !objects_.Get(e.object); });
    objects_.CompactOrder();
  }
  // With a count of 3, the load asked for in frame 1 happens at the end of frame 3. A stall is
  // tested before the decrement, so it freezes the count.
  if (pendingLoad_ && pendingLoad_->async && !scenes_.stallBackgroundLoads &&
      --pendingLoad_->framesLeft <= 0) {
    auto async = pendingLoad_->async;
    int pos = pendingLoad_->position;
    pendingLoad_.reset();
    PerformLoad(pos);
    // Set only after the new scene has woken and started.
    async->isDone = true;
  }
  progress_->Commit();  // hands the frame's writes to the writer thread
}

}  // namespace bp
