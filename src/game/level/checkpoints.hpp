// One checkpoint of the chain: the vehicle ("Player") driving through it plays the coin
// sound, moves the registered chain on and removes this checkpoint.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;

class checkpoints : public Behaviour {
 public:
  Ref<SoundSource> coinsound;

  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;
};

}  // namespace bp
