// The garage pager: one of three panels at a time, stepped by a left and a right arrow. An
// arrow pressed on the end panel switches itself off; stepping onto the middle panel switches
// the other arrow back on.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class selectionhandler : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;

  // --- button handlers
  void rightbtnmethod();
  void leftbtnmethod();

  std::vector<Ref<SceneObject>> allpannels;  // the three panels, in order
  Ref<SceneObject> leftbtn;
  Ref<SceneObject> rightbtn;
  Ref<SoundSource> btnclick;
  int counter = 0;  // the panel on show

 private:
  void ShowPanel(bool active);
};

}  // namespace bp
