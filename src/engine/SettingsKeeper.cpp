/*
 * Polls the host's panel values after each frame and saves them once they differ from the kept
 * copy.
 */
#include "engine/SettingsKeeper.hpp"

#include "engine/Host.hpp"

namespace bp {

SettingsKeeper::SettingsKeeper(Host& host, const FrontendSettings& loaded, std::string path)
    : host_(host), path_(std::move(path)) {
  host_.audio().levels = loaded.sound;
  host_.input().steeringSensitivity = loaded.steeringSensitivity;
  kept_ = Current();
}

PanelSettings SettingsKeeper::Current() const {
  return {host_.audio().levels, host_.input().steeringSensitivity};
}

void SettingsKeeper::AfterFrame(bool last) {
  PanelSettings now = Current();
  if (path_.empty() || now == kept_) return;
  double t = host_.clock().unscaledTime();
  // Further changes don't move the deadline: a drag begun at 10.0 is written by the first frame
  // from 11.0 on.
  if (due_ < 0) due_ = t + 1;
  if (!last && t < due_) return;
  SavePanelSettings(path_, now, host_.log());
  kept_ = now;
  due_ = -1;
}

}  // namespace bp
