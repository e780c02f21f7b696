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
  if (Camera* c = ViewCamera(Allcameras, i)) c->enabled = true;
}

void camerascript::camerabtn() {
  if (Camera* c = ViewCamera(Allcameras, i)) c->enabled = false;
  i = NextView(i);
  if (Camera* c = ViewCamera(Allcameras, i)) c->enabled = true;
}

}  // namespace bp
