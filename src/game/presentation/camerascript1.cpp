#include "game/presentation/camerascript1.hpp"

#include "engine/ScriptInfo.hpp"
#include "game/presentation/camerascript.hpp"

namespace bp {

BP_REGISTER_SCRIPT(camerascript1);

void camerascript1::Describe(ScriptInfo& s) {
  s.Field("Allcameras", &camerascript1::Allcameras);
  s.Field("i", &camerascript1::i);
  s.Handler("camerabtn", &camerascript1::camerabtn);
}

void camerascript1::Start() {
  // Only the camera: which view object is active is the scene's to set.
  if (Camera* c = ViewCamera(Allcameras, i)) c->enabled = true;
}

void camerascript1::camerabtn() {
  auto view = [this](int k) -> SceneObject* {
    if (k < 0 || size_t(k) >= Allcameras.size()) return nullptr;
    return Allcameras[size_t(k)].get();
  };
  if (SceneObject* o = view(i)) o->SetActive(false);
  i = NextView(i);
  if (SceneObject* o = view(i)) o->SetActive(true);
}

}  // namespace bp
