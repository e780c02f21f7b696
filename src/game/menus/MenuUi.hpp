// Small null-safe steps the menu scripts share: a scene may leave an optional widget unset,
// and a menu must keep working without it.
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
