// A loaded scene: its name and build position, its shared materials and its environment
// (sky material, sun, ambient). Its objects live in the host's object table.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Components.hpp"
#include "engine/Ref.hpp"

namespace bp {

struct Scene {
  int id = 0;
  std::string name;
  int buildPosition = -1;                          // -1 for the scene of survivors
  std::map<std::string, std::unique_ptr<Material>, std::less<>> materials;
  Material* skybox = nullptr;                      // drawn as the background
  Ref<Light> sun;
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  std::vector<ObjectHandle> roots;                 // top-level objects in file order

  Material* FindMaterial(std::string_view n) const {
    auto it = materials.find(n);
    return it == materials.end() ? nullptr : it->second.get();
  }
};

}  // namespace bp
