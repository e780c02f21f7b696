/*
 * Fills the star labels once, at the start, from the best runs in the archive.
 */
#include "game/menus/LevelStars.hpp"

#include "engine/Host.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/level/RunArchive.hpp"
#include "game/level/RunRecorder.hpp"

namespace bp {

BP_REGISTER_SCRIPT(LevelStars);

namespace {
constexpr int kMaxVehicles = 16;  // more than the shop sells
}

void LevelStars::Describe(ScriptInfo& s) {
  s.Field("scene", &LevelStars::scene);
  s.Field("starlabels", &LevelStars::starlabels);
}

void LevelStars::Start() {
  RunArchive* archive = RunArchive::On(host());
  for (size_t i = 0; i < starlabels.size(); ++i) {
    // An unset label is skipped without shifting the others, since the element number is the level
    // number.
    if (!starlabels[i]) continue;
    // With no archive the count is 0, which empties the label.
    int stars = archive ? archive->BestStars(scene, int(i), kMaxVehicles) : 0;
    starlabels[i]->text = stars > 0 ? RunRecorder::StarText(stars) : "";
  }
}

}  // namespace bp
