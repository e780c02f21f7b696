#include "game/presentation/camerascript.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(camerascript);

Camera* ViewCamera(const std::vector<Ref<SceneObject>>& views, int i) {
  if (i < 0 || size_t(i) >= views.size() || !views[size_t(i)]) return nullptr;
  return views[size_t(i)]->Get<Camera>();
}

void camerascript::Describe(ScriptInfo& s) {
  s.Field("Allcameras", &camerascript::Allcameras);
  s.Field("i", &camerascript::i);
  s.Handler("camerabtn", &camerascript::camerabtn);
}

void camerascript::Start() {
  // Only the camera, in either kind: which view object is active is the scene's to set.
  if (Camera* c = ViewCamera(Allcameras, i)) c->enabled = true;
}

void camerascript::camerabtn() {
  SwitchView(i, false);
  i = NextView(i);
  SwitchView(i, true);
}

void camerascript::SwitchView(int view, bool on) {
  if (Camera* c = ViewCamera(Allcameras, view)) c->enabled = on;
}

}  // namespace bp
