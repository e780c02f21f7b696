// Builds scene objects from scene files (JSON) and prefabs. A bad file stops the load with
// one SceneError line: file, object path, field, what was wrong.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/Math.hpp"

namespace bp {

class Host;
struct Scene;
class SceneObject;

class SceneLoader {
 public:
  SceneLoader(Host& host, std::string assetsDir) : host_(host), assetsDir_(std::move(assetsDir)) {}

  // Reads and parses a JSON file; throws SceneError.
  static nlohmann::json ReadJson(const std::string& path);
  // Fills a fresh scene from its file; throws SceneError and leaves no object behind.
  void LoadScene(Scene& scene, const std::string& file);
  // Creates a prefab instance in the scene; throws SceneError.
  SceneObject& Instantiate(Scene& scene, const std::string& prefab, SceneObject* parent,
                           Vec3 position, Quat rotation);

  std::string PrefabPath(const std::string& name) const;

 private:
  Host& host_;
  std::string assetsDir_;
};

}  // namespace bp
