/*
 * Start resolves the key's name once and Update rereads its value every frame, so a level unlocked
 * while the panel is open appears at once.
 */
#include "game/menus/levellocker.hpp"

#include "game/menus/MenuUi.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/Log.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(levellocker);

void levellocker::Describe(ScriptInfo& s) {
  s.Field("All_levelbtns", &levellocker::All_levelbtns);
  s.Field("playerprename", &levellocker::playerprename);
}

void levellocker::Start() {
  key_ = FindIntKey(playerprename);
  if (!key_)
    log().Error(object().Path() + ": levellocker.playerprename \"" + playerprename +
                "\" is not a saved key; only level 1 is open");
}

void levellocker::Update() {
  const int open = key_ ? progress().Get(*key_) : 0;
  // A value of 2 opens elements 0, 1 and 2. The index is cast to int so that a negative value
  // opens none; compared as unsigned, it would open all.
  for (size_t i = 0; i < All_levelbtns.size() && open >= int(i); ++i) {
    const Ref<SceneObject>& button = All_levelbtns[i];
    if (!button) continue;
    if (SceneObject* lock = button->GetChild(0)) lock->SetActive(false);
    menu::SetInteractable(button, true);
  }
}

}  // namespace bp
