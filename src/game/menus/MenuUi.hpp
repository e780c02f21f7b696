// Small null-safe steps the menu scripts share: a scene may leave an optional widget unset,
// and a menu must keep working without it.
//
// The rest of src/game/menus/: splashcontroller and SplashProgress (splash), Main_Controller
// (main menu), VolumePanel and SteeringSensitivity (every settings panel), MainMode and
// selectionhandler (the play-style chooser and garage pager), Mode_Controller (parking modes),
// level_Controller, levellocker and LevelStars (the level lists), Gun_Selection,
// ShopVehicleName and Turntable (the shop).
#pragma once

#include <string>

#include "engine/Components.hpp"
#include "engine/SceneObject.hpp"

namespace bp::menu {

inline void SetActive(const Ref<SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}
inline void Play(const Ref<SoundSource>& sound) {
  if (sound) sound->Play();
}
inline void SetText(const Ref<TextLabel>& label, std::string text) {
  if (label) label->text = std::move(text);
}
inline void SetInteractable(const Ref<SceneObject>& object, bool on) {
  if (!object) return;
  if (auto* button = object->Get<Button>()) button->interactable = on;
}

}  // namespace bp::menu
