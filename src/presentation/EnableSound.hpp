// Key P switches its object's sound source on and off.
#pragma once

#include "platform/Behaviour.hpp"
#include "platform/SceneObject.hpp"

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
