// The splash screen: the four banners after 1 s, the main menu 6 s later. No input, no
// per-frame work.
#pragma once

#include "engine/Behaviour.hpp"

namespace bp {

class ScriptInfo;

class splashcontroller : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  DelayedSequence waitnewscene();
};

}  // namespace bp
