/*
 * Dresses the scene for day or night once, in Start, from the static flag MainMode::isDay. Skybox,
 * terrain material and light objects are swapped outright. Track, rock and ring materials stay
 * assigned and have the wanted look copied into them, so everything sharing those materials
 * changes with them.
 */
#include "game/presentation/ChangeMaterials.hpp"

#include "game/menus/MainMode.hpp"
#include "engine/Scene.hpp"
#include "engine/Log.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(ChangeMaterials);

void ChangeMaterials::Describe(ScriptInfo& s) {
  s.Runtime("isDay", &ChangeMaterials::isDay);
  s.Field("terrain", &ChangeMaterials::terrain);
  s.Field("t_mat_day", &ChangeMaterials::t_mat_day);
  s.Field("t_mat_night", &ChangeMaterials::t_mat_night);
  s.Field("original_mat", &ChangeMaterials::original_mat);
  s.Field("track_maat_day", &ChangeMaterials::track_maat_day);
  s.Field("traack_mat_night", &ChangeMaterials::traack_mat_night);
  s.Field("original_mat_rock", &ChangeMaterials::original_mat_rock);
  s.Field("night_Mat_rock", &ChangeMaterials::night_Mat_rock);
  s.Field("day_mat_rock", &ChangeMaterials::day_mat_rock);
  s.Field("ring_original", &ChangeMaterials::ring_original);
  s.Field("ring_night", &ChangeMaterials::ring_night);
  s.Field("ring_day", &ChangeMaterials::ring_day);
  s.Field("daySky", &ChangeMaterials::daySky);
  s.Field("nightSky", &ChangeMaterials::nightSky);
  s.Field("sun", &ChangeMaterials::sun);
  s.Field("moon", &ChangeMaterials::moon);
  s.Field("nightAssets", &ChangeMaterials::nightAssets);
  s.Field("jeep1Light", &ChangeMaterials::jeep1Light);
  s.Field("jeep2Light", &ChangeMaterials::jeep2Light);
  s.Field("jeep3Light", &ChangeMaterials::jeep3Light);
}

// Copies shader and color only; a material's other properties stay as they were. It copies as many
// pairs as exist and returns false if either list is shorter than count: 3 looks for 5 materials
// copies 3 and returns false. Null entries are skipped without affecting the result.
bool ChangeMaterials::CopyLooks(const std::vector<Material*>& looks,
                                const std::vector<Material*>& inUse, size_t count) {
  bool complete = looks.size() >= count && inUse.size() >= count;
  for (size_t k = 0; k < count && k < looks.size() && k < inUse.size(); ++k) {
    if (!looks[k] || !inUse[k]) continue;
    inUse[k]->shader = looks[k]->shader;
    inUse[k]->color = looks[k]->color;
  }
  return complete;
}

void ChangeMaterials::Start() {
  isDay = MainMode::isDay;
  Scene* scene = activeScene();
  auto setActive = [](const Ref<SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
  };
  const Ref<SceneObject>& sky = isDay ? sun : moon;

  if (scene) scene->skybox = isDay ? daySky : nightSky;
  setActive(sun, isDay);
  setActive(moon, !isDay);
  // The scene's main light is built from the same table and handle as the object just switched on,
  // so by night the moon takes the sun's place.
  if (scene) scene->sun = Ref<Light>(sky.table(), sky.handle());
  if (terrain) terrain->material = isDay ? t_mat_day : t_mat_night;

  bool complete = true;
  if (isDay) {
    // The night list holds the materials being written to, by day as well. The &= always makes the
    // call, so an incomplete track list does not keep the rocks from being copied.
    complete &= CopyLooks(track_maat_day, traack_mat_night, track_maat_day.size());
    complete &= CopyLooks(day_mat_rock, night_Mat_rock, original_mat_rock.size());
  } else {
    // By night the looks come from the originals, so the result does not depend on what a day
    // start wrote into the same materials.
    complete &= CopyLooks(original_mat, traack_mat_night, traack_mat_night.size());
    complete &= CopyLooks(original_mat_rock, night_Mat_rock, original_mat_rock.size());
  }
  if (!complete)
    log().Warning("ChangeMaterials: the track or rock material lists differ in length");

  // The ring takes over the shader alone and keeps its color.
  Material* ringLook = isDay ? ring_day : ring_original;
  if (ring_night && ringLook) ring_night->shader = ringLook->shader;

  for (auto* o : {&nightAssets, &jeep1Light, &jeep2Light, &jeep3Light}) setActive(*o, !isDay);
}

}  // namespace bp
