// Fills the splash screen's bar over the time the splash stays up (scaled seconds).
#pragma once

#include "engine/Behaviour.hpp"

namespace bp {

class ScriptInfo;

class SplashProgress : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  Ref<Slider> bar;
  float duration = 7;  // the splash sequence's whole length

 private:
  double startTime_ = 0;
};

}  // namespace bp
