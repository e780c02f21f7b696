/*
 * Start copies the sound levels into the sliders and Update copies the sliders back every frame,
 * both by walking one table. Start must come first, or the sliders' scene values would overwrite
 * the player's mix.
 */
#include "game/menus/VolumePanel.hpp"

#include "engine/Host.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(VolumePanel);

void VolumePanel::Describe(ScriptInfo& s) {
  s.Field("master", &VolumePanel::master);
  s.Field("engine", &VolumePanel::engine);
  s.Field("effects", &VolumePanel::effects);
  s.Field("ambience", &VolumePanel::ambience);
  s.Field("ui", &VolumePanel::ui);
}

namespace {
struct Pair {
  Ref<Slider> VolumePanel::*slider;
  float SoundLevels::*level;
};
// A slider without a row here neither shows nor sets its level, even if Describe lists it.
constexpr Pair kPairs[] = {
    {&VolumePanel::master, &SoundLevels::master},
    {&VolumePanel::engine, &SoundLevels::engine},
    {&VolumePanel::effects, &SoundLevels::effects},
    {&VolumePanel::ambience, &SoundLevels::ambience},
    {&VolumePanel::ui, &SoundLevels::ui},
};
}  // namespace

void VolumePanel::Start() {
  for (const Pair& p : kPairs)
    if (const Ref<Slider>& s = this->*p.slider) s->SetValue(audio().levels.*p.level);
}

void VolumePanel::Update() {
  for (const Pair& p : kPairs)
    if (const Ref<Slider>& s = this->*p.slider) audio().levels.*p.level = s->value;
}

}  // namespace bp
