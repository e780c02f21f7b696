// Key P switches its object's sound source on and off.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class EnableSound : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  Ref<SoundSource> pSound;  // its own object's sound source
};

}  // namespace bp
