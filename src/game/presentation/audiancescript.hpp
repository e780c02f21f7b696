// A zone that only notes, in the log, that a vehicle tagged "Player" drove through.
#pragma once

#include <string>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class audiancescript : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;

  // Set in the scene for its audience layout; nothing reads them.
  Ref<SceneObject> p1;
  Ref<SceneObject> p2;
  Ref<SceneObject> p3;
  std::string ap1;  // animation controllers, by name
  std::string ap2;
  std::string ap3;
};

}  // namespace bp
