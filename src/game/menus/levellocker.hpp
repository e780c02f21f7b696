// One mode panel's lock display: every frame, levels 0 .. the unlocked value lose their lock
// overlay (child 0) and become pressable. Nothing is locked again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"
#include "engine/store/StoreKey.hpp"

namespace bp {

class ScriptInfo;

class levellocker : public Behaviour {
 public:
  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;

  std::vector<Ref<SceneObject>> All_levelbtns;  // level i is element i
  std::string playerprename;                    // the panel's unlock key, by its saved name

 private:
  std::optional<StoreKey<int32_t>> key_;        // playerprename in the key catalogue
};

}  // namespace bp
