/*
 * Turns a scene name or build position into a request to the host, which does the switching. Names
 * are resolved through the build list, where the first match wins. An unlisted name or a position
 * outside the list is logged and makes no request, so the current scene stays.
 */
#include "engine/SceneManager.hpp"

#include "engine/Host.hpp"

namespace bp {

int SceneManager::PositionOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return int(i);
  return -1;
}

void SceneManager::LoadScene(std::string_view name) {
  int pos = PositionOf(name);
  if (pos < 0) {
    host_.log().Error("scene \"" + std::string(name) + "\" is not in the build list");
    return;
  }
  host_.RequestLoad(pos, nullptr);
}

void SceneManager::LoadScene(int buildPosition) {
  // The negative test comes first, so that the cast to size_t cannot turn -1 into a huge position.
  if (buildPosition < 0 || size_t(buildPosition) >= build_.size()) {
    host_.log().Error("no scene at build position " + std::to_string(buildPosition));
    return;
  }
  host_.RequestLoad(buildPosition, nullptr);
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
  auto handle = std::make_shared<AsyncLoad>();
  handle->scene = std::string(name);
  int pos = PositionOf(name);
  if (pos < 0) {
    host_.log().Error("scene \"" + std::string(name) + "\" is not in the build list");
    return handle;  // never done: the current scene stays
  }
  host_.RequestLoad(pos, handle);
  return handle;
}

int SceneManager::ActiveScenePosition() const {
  Scene* s = host_.activeScene();
  return s ? s->buildPosition : -1;
}

const std::string& SceneManager::ActiveSceneName() const {
  // A reference is returned, so the empty fallback has to outlive the call.
  static const std::string none;
  Scene* s = host_.activeScene();
  return s ? s->name : none;
}

void SceneManager::Quit() { host_.RequestQuit(0); }

}  // namespace bp
