/*
 * Replaces only the switching step that camerascript's button calls; an index outside the list is
 * ignored.
 */
#include "game/presentation/camerascript1.hpp"

#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(camerascript1);

void camerascript1::SwitchView(int view, bool on) {
  if (view >= 0 && size_t(view) < Allcameras.size() && Allcameras[size_t(view)])
    Allcameras[size_t(view)]->SetActive(on);
}

}  // namespace bp
