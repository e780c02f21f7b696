// Key P switches its object's light on and off.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Keys.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

// The key that toggles lights and sounds.
constexpr int kToggleKey = KeyP;

class EnableLights : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  Ref<Light> myLight;  // its own object's light
};

}  // namespace bp
