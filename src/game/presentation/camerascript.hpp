// Camera views cycled by the camera button, by enabling and disabling each view's camera.
// The cycle is views 0, 1, 2 whatever the length of the list.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class camerascript : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void camerabtn();  // the camera button: next view

  std::vector<Ref<SceneObject>> Allcameras;  // the view objects, each with a camera
  int i = 0;                                 // the current view

 protected:
  virtual void SwitchView(int view, bool on);  // here: that view's camera on or off
};

// Advances a view index through 0, 1, 2 and back to 0.
inline int NextView(int i) {
  i += 1;
  return i > 2 ? 0 : i;
}

// The camera of view i of the list, if there is one.
Camera* ViewCamera(const std::vector<Ref<SceneObject>>& views, int i);

}  // namespace bp
