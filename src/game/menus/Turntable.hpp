// Turns its object about the vertical axis: the vehicle screens' display stand.
#pragma once

#include "engine/Behaviour.hpp"

namespace bp {

class ScriptInfo;

class Turntable : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Update() override;

  float speed = 20;  // degrees per scaled second
};

}  // namespace bp
