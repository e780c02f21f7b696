// The stars of each finished level on a mode's level list: the most any vehicle's best run of
// the level earned. Only shown: stars open no level and pay nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;

class LevelStars : public Behaviour {
 public:
  std::string scene;                     // the mode's gameplay scene
  std::vector<Ref<TextLabel>> starlabels;  // level i is element i

  static void Describe(ScriptInfo& s);
  void Start() override;
};

}  // namespace bp
