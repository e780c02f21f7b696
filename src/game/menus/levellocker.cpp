#include "game/menus/levellocker.hpp"

#include "game/menus/MenuUi.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(levellocker);

void levellocker::Describe(ScriptInfo& s) {
  s.Field("All_levelbtns", &levellocker::All_levelbtns);
  s.Field("playerprename", &levellocker::playerprename);
}

void levellocker::Update() {
  for (size_t i = 0; i < All_levelbtns.size() && progress().GetInt(playerprename) >= int(i); ++i) {
    const Ref<SceneObject>& button = All_levelbtns[i];
    if (!button) continue;
    if (SceneObject* lock = button->GetChild(0)) lock->SetActive(false);
    menu::SetInteractable(button, true);
  }
}

}  // namespace bp
