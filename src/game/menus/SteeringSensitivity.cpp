#include "game/menus/SteeringSensitivity.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Host.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/menus/MenuUi.hpp"

namespace bp {

BP_REGISTER_SCRIPT(SteeringSensitivity);

void SteeringSensitivity::Describe(ScriptInfo& s) {
  s.Field("slider", &SteeringSensitivity::slider);
  s.Field("valueLabel", &SteeringSensitivity::valueLabel);
}

void SteeringSensitivity::Start() {
  if (!slider) return;
  slider->SetValue(input().steeringSensitivity);
  shown_ = slider->value;
}

void SteeringSensitivity::Update() {
  float& used = input().steeringSensitivity;
  if (slider && slider->value != shown_) {
    // Moved: tenths, so that a drag lands on round values and the label says what is used. The
    // keys step the track in tenths of its length, which from 0 to 3 are tenths as well.
    slider->SetValue(std::clamp(std::round(slider->value * 10) / 10, kLeast, kMost));
    shown_ = slider->value;
    used = std::clamp(shown_, kLeast, kMost);
  }
  char text[16];
  std::snprintf(text, sizeof text, "%.1f\u00d7", double(used));
  menu::SetText(valueLabel, text);
}

}  // namespace bp
