#include "game/level/CheckpointsScript.hpp"

#include "engine/Log.hpp"
#include "engine/ObjectTable.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

Ref<CheckpointsScript> CheckpointsScript::instance;
CheckpointsScript* CheckpointsScript::registered_ = nullptr;

BP_REGISTER_SCRIPT(CheckpointsScript);

void CheckpointsScript::Describe(ScriptInfo& s) {
  s.Field("allcheckpoints", &CheckpointsScript::allcheckpoints);
  s.Field("counter", &CheckpointsScript::counter);
}

void CheckpointsScript::Awake() {
  // A chain inside a level that is not shown (each level of a parking scene has its own)
  // takes part only once its level is shown: it registers then, at its start.
  if (object().activeInHierarchy()) Register();
}

void CheckpointsScript::Register() {
  if (registerTried_) return;
  registerTried_ = true;
  if (instance) return;  // a second chain in the scene stays unregistered
  log().Info("gfgddddddddddddddddlllllllll");
  Ref<SceneObject> self = object().ref();
  instance = Ref<CheckpointsScript>(self.table(), self.handle());
  registered_ = this;
}

void CheckpointsScript::Start() {
  Register();
  if (counter >= 0 && counter < int(allcheckpoints.size()) && allcheckpoints[counter])
    allcheckpoints[counter]->SetActive(true);
}

void CheckpointsScript::activenewcheck() {
  if (counter < int(allcheckpoints.size()) - 1) {
    ++counter;
  } else {
    object().Destroy();  // the last one was passed; gone at the end of this frame
  }
  // After the last checkpoint this shows it once more; it goes in the same frame.
  if (counter >= 0 && counter < int(allcheckpoints.size()) && allcheckpoints[counter])
    allcheckpoints[counter]->SetActive(true);
}

CheckpointsScript::~CheckpointsScript() {
  // The handle must not outlive the object table of a host that is shut down.
  if (registered_ == this) {
    instance = {};
    registered_ = nullptr;
  }
}

}  // namespace bp
