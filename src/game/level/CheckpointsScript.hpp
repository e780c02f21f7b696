// The checkpoint chain of a parking scene: only the next checkpoint is shown; passing it
// shows the one after, and after the last the chain removes itself. Pure guidance: it neither
// completes nor fails a run. The checkpoints find the chain through `instance`, the chain
// that registered first; a destroyed chain counts as absent. A chain registers when it is
// created, or, if it was created hidden (inside a level not being played), when it starts.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class CheckpointsScript : public Behaviour {
 public:
  std::vector<Ref<SceneObject>> allcheckpoints;  // in driving order
  static Ref<CheckpointsScript> instance;
  int counter = 0;  // index of the checkpoint shown

  static void Describe(ScriptInfo& s);
  void Awake() override;  // registers the chain, unless one is registered already
  void Start() override;  // registers a chain that was hidden at load; shows checkpoint `counter`
  void activenewcheck();  // the shown checkpoint was passed: on to the next, or away

  ~CheckpointsScript() override;

 private:
  void Register();
  static CheckpointsScript* registered_;  // the script behind `instance`, to forget it safely
  bool registerTried_ = false;
};

}  // namespace bp
