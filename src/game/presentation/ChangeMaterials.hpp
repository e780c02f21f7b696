// Dresses free drive for the time of day chosen before the scene loaded: sky, sun or moon,
// terrain, track, rocks, ring, night-only objects and vehicle lights. The track, rock and
// ring materials are shared and changed in place, so both looks write every one of them.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class ChangeMaterials : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;

  bool isDay = true;  // copied from MainMode::isDay at start
  Ref<Renderer> terrain;
  Material* t_mat_day = nullptr;
  Material* t_mat_night = nullptr;
  std::vector<Material*> original_mat;       // track look by night
  std::vector<Material*> track_maat_day;     // track look by day
  std::vector<Material*> traack_mat_night;   // the track materials in use
  std::vector<Material*> original_mat_rock;  // rock look by night
  std::vector<Material*> night_Mat_rock;     // the rock materials in use
  std::vector<Material*> day_mat_rock;       // rock look by day
  Material* ring_original = nullptr;         // ring shader by night
  Material* ring_night = nullptr;            // the ring material in use
  Material* ring_day = nullptr;              // ring shader by day
  Material* daySky = nullptr;
  Material* nightSky = nullptr;
  Ref<SceneObject> sun;
  Ref<SceneObject> moon;
  Ref<SceneObject> nightAssets;
  Ref<SceneObject> jeep1Light;
  Ref<SceneObject> jeep2Light;
  Ref<SceneObject> jeep3Light;

 private:
  // Each material in use takes the shader and colour of its look; false if a list is short.
  static bool CopyLooks(const std::vector<Material*>& looks, const std::vector<Material*>& inUse,
                        size_t count);
};

}  // namespace bp
