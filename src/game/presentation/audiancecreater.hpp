// A zone that brings out an audience when a vehicle tagged "Player" drives in.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class audiancecreater : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;

  std::vector<Ref<SceneObject>> people;  // the audience, inactive until the vehicle arrives
};

}  // namespace bp
