/*
 * Start caches the light and its colour, and each frame Update writes that cached colour times
 * EvalWave back to the light. Scaling the cached colour, not the current one, keeps the factors
 * from compounding.
 */
#include "game/presentation/FlickeringLight.hpp"

#include <cmath>
#include <string>

#include "engine/GameClock.hpp"
#include "engine/Random.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

BP_REGISTER_SCRIPT(FlickeringLight);

void ReadField(FieldSource& src, FlickeringLight::WaveForm& out) {
  // The order must match the WaveForm values, because the index found is cast straight to the
  // enum.
  static const char* const names[] = {"sin", "tri", "sqr", "saw", "inv", "noise"};
  std::string name = src.AsString();
  for (int k = 0; k < 6; ++k)
    if (name == names[k]) {
      out = FlickeringLight::WaveForm(k);
      return;
    }
  src.Fail("unknown wave form \"" + name + "\" (sin, tri, sqr, saw, inv or noise)");
}

void FlickeringLight::Describe(ScriptInfo& s) {
  s.Field("waveform", &FlickeringLight::waveform);
  s.Field("baseStart", &FlickeringLight::baseStart);
  s.Field("amplitude", &FlickeringLight::amplitude);
  s.Field("phase", &FlickeringLight::phase);
  s.Field("frequency", &FlickeringLight::frequency);
  s.Runtime("originalColor", &FlickeringLight::originalColor);
  s.Runtime("light", &FlickeringLight::light);
}

void FlickeringLight::Start() {
  light = ComponentRef<Light>();
  if (light) originalColor = light->color;
}

void FlickeringLight::Update() {
  if (light) light->color = originalColor * EvalWave();
}

float FlickeringLight::EvalWave() {
  constexpr float pi = 3.1415927f;
  // In double: the elapsed time grows without bound and a float would lose the fraction.
  double cycles = (clock().time() + double(phase)) * double(frequency);
  // The position within the current cycle, from 0 to 1. Floor keeps it non-negative for a negative
  // phase too: -0.25 cycles gives 0.75.
  float x = float(cycles - std::floor(cycles));
  float y;
  switch (waveform) {
    case WaveForm::sin:
      y = std::sin(2 * x * pi);
      break;
    case WaveForm::tri:
      // Climbs from -1 at x = 0 to 1 at 0.5, then falls back: x = 0.75 gives 0.
      y = x < 0.5f ? 4.0f * x - 1.0f : 3.0f - 4.0f * x;
      break;
    case WaveForm::sqr:
      y = x < 0.5f ? 1.0f : -1.0f;
      break;
    case WaveForm::saw:
      y = x;
      break;
    case WaveForm::inv:
      y = 1.0f - x;
      break;
    case WaveForm::noise:
      // Drawn afresh on every call and independent of x, so phase and frequency have no effect on
      // noise.
      y = 1.0f - 2.0f * random().Value();
      break;
    default:
      y = 1.0f;
      break;
  }
  return y * amplitude + baseStart;
}

}  // namespace bp
