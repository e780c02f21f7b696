// Drives its object's light colour with a periodic wave of game time: the colour at start,
// all four channels times the wave's value.
#pragma once

#include "engine/Behaviour.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class FieldSource;
class ScriptInfo;

class FlickeringLight : public Behaviour {
 public:
  enum class WaveForm { sin = 0, tri = 1, sqr = 2, saw = 3, inv = 4, noise = 5 };

  static void Describe(ScriptInfo& s);
  void Start() override;
  void Update() override;
  float EvalWave();  // the wave's value now

  WaveForm waveform = WaveForm::sin;
  float baseStart = 0;     // added to the wave
  float amplitude = 1;     // times the wave
  float phase = 0;         // seconds
  float frequency = 0.5f;  // cycles per second
  Color originalColor;     // the light's colour at start
  Ref<Light> light;        // its own object's light
};

// Scenes name the wave form: "sin", "tri", "sqr", "saw", "inv" or "noise".
void ReadField(FieldSource& src, FlickeringLight::WaveForm& out);

}  // namespace bp
