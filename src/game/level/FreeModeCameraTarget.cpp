// In free drive the package's follow camera follows the vehicle free drive activated: entry
// "vehicle" of the `player` list of the scene's FreeMode object, whatever it took up itself.
#include "engine/physics/FollowCamera.hpp"
#include "engine/Host.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {
namespace {

SceneObject* FreeModeTarget(FollowCamera& camera, SceneObject* found) {
  Host& host = camera.host();
  if (host.scenes().ActiveSceneName() != "FreeMode") return found;
  for (Behaviour* b : host.ScriptsOf("FreeMode")) {
    const ScriptInfo::FieldInfo* f = b->info().FindField("player");
    if (!f || !f->objectAt) return found;
    auto h = f->objectAt(*b, size_t(std::max(0, host.progress().Get(keys::Vehicle))));
    SceneObject* o = h ? host.objects().Get(*h) : nullptr;
    return o ? o : found;
  }
  return found;
}

const bool installed = [] {
  FollowCamera::retarget = FreeModeTarget;
  return true;
}();

}  // namespace
}  // namespace bp
