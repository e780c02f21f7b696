// Camera views cycled by the camera button, by activating and deactivating each whole view
// object (its follow script stops with it). The cycle is views 0, 1, 2.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class camerascript1 : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void camerabtn();  // the camera button: next view

  std::vector<Ref<SceneObject>> Allcameras;  // the view objects, each with a camera
  int i = 0;                                 // the current view
};

}  // namespace bp
