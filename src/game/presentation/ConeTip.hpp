// A cone that stands still until something strikes it, then is a light body that tips over.
// Until then it is kinematic, so a level plays exactly as with a fixed cone.
#pragma once

#include "engine/Behaviour.hpp"

namespace bp {

class ScriptInfo;

class ConeTip : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void OnCollisionEnter(const Contact& contact) override;
};

}  // namespace bp
