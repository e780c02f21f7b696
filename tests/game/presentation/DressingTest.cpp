// Day and night dressing, the key toggles and the flickering light.
#include <gtest/gtest.h>

#include <cmath>

#include "game/menus/MainMode.hpp"
#include "engine/Keys.hpp"
#include "game/presentation/ChangeMaterials.hpp"
#include "game/presentation/EnableLights.hpp"
#include "game/presentation/EnableSound.hpp"
#include "game/presentation/FlickeringLight.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

// The parameter is true for day. The tests boot the scene themselves instead of in a SetUp,
// because MainMode::isDay has to be set before the scene starts.
class DressingTest : public ::testing::TestWithParam<bool> {
 protected:
  // The flag is static and outlives the test, so it goes back to night for whichever test runs
  // next in this process.
  void TearDown() override { MainMode::isDay = false; }
  // Dereferences the lookup directly, so the name must be that of a material in the active scene.
  Material& M(const char* name) { return *t.host->activeScene()->FindMaterial(name); }
  bool Active(const char* path) { return t.host->Find(path)->activeSelf(); }
  // Whatever an earlier run left in the shared materials.
  void Scramble() {
    // These four are the materials in use, which the dressing writes into. Filling them with
    // foreign values exposes whatever Start leaves unwritten.
    for (const char* n : {"Road", "Lines", "Rock", "Ring"}) {
      M(n).shader = "Water";
      M(n).color = {0.9f, 0.1f, 0.9f, 0.5f};
    }
  }
  // Compares values, not pointers: the material in use remains its own object and takes over the
  // shader and colour of the look.
  void ExpectLook(const char* inUse, const char* look) {
    EXPECT_EQ(M(inUse).shader, M(look).shader) << inUse;
    EXPECT_EQ(M(inUse).color, M(look).color) << inUse;
  }

  test::TestHost t{test::FixtureAssets("freedrive")};
};

TEST_P(DressingTest, DressesForTheTimeOfDayWhateverThePreviousRunLeft) {
  const bool day = GetParam();
  // Booting with the opposite time of day makes the second Start undo a complete dressing, so an
  // object or material that is only ever switched one way fails here.
  MainMode::isDay = !day;
  ASSERT_TRUE(t.Boot("Dressing"));
  Scramble();
  MainMode::isDay = day;
  auto* cm = t.Script<ChangeMaterials>("Dressing");
  cm->Start();  // the scene starting again on the same shared materials

  Scene& scene = *t.host->activeScene();
  EXPECT_EQ(cm->isDay, day);
  // Sky and terrain are swapped by reference, so the pointers themselves must match, unlike the
  // road, lines and rock below.
  EXPECT_EQ(scene.skybox, &M(day ? "DaySky" : "NightSky"));
  EXPECT_EQ(Active("Sun"), day);
  EXPECT_EQ(Active("Moon"), !day);
  EXPECT_EQ(scene.sun.object(), t.host->Find(day ? "Sun" : "Moon"));
  EXPECT_EQ(t.Script<Renderer>("Terrain")->material, &M(day ? "TerrainDay" : "TerrainNight"));
  ExpectLook("Road", day ? "RoadDay" : "RoadNight");
  ExpectLook("Lines", day ? "LinesDay" : "LinesNight");
  ExpectLook("Rock", day ? "RockDay" : "RockNight");
  EXPECT_EQ(M("Ring").shader, M(day ? "RingDay" : "RingNight").shader);
  // This is still the colour from Scramble, which shows that only the shader is copied to the
  // ring.
  EXPECT_EQ(M("Ring").color, (Color{0.9f, 0.1f, 0.9f, 0.5f}));  // the ring keeps its colour
  for (const char* n : {"NightAssets", "Jeep1Light", "Jeep2Light", "Jeep3Light"})
    EXPECT_EQ(Active(n), !day) << n;
}

// The generator ends the test names in Day and Night instead of an index.
INSTANTIATE_TEST_SUITE_P(DayAndNight, DressingTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "Day" : "Night";
                         });

struct WaveCase {
  FlickeringLight::WaveForm form;
  double time;  // frequency 1, so x is the fraction of the time
  float expected;
};

class Wave : public ::testing::TestWithParam<WaveCase> {};

// The phase cancels the clock: with frequency 1, time plus phase comes to the case's time, however
// far booting has advanced the clock.
TEST_P(Wave, ValueAtX) {
  test::TestHost t{test::FixtureAssets("freedrive")};
  ASSERT_TRUE(t.Boot("Dressing"));
  auto* f = t.Script<FlickeringLight>("Lamp");
  f->waveform = GetParam().form;
  f->frequency = 1;
  f->phase = float(GetParam().time) - float(t.host->clock().time());
  EXPECT_NEAR(f->EvalWave(), GetParam().expected, 1e-4);
}

using W = FlickeringLight::WaveForm;
// The cases sit on the turning points: the triangle rises from -1 at 0 to 1 at 0.5, and the square
// flips exactly at 0.5. Saw at 1.3 gives 0.3, so whole periods drop out, and a value outside the
// enum gives a constant 1.
INSTANTIATE_TEST_SUITE_P(Forms, Wave,
                         ::testing::Values(WaveCase{W::sin, 0, 0}, WaveCase{W::sin, 0.25, 1},
                                           WaveCase{W::sin, 0.75, -1}, WaveCase{W::tri, 0, -1},
                                           WaveCase{W::tri, 0.25, 0}, WaveCase{W::tri, 0.5, 1},
                                           WaveCase{W::tri, 0.75, 0}, WaveCase{W::sqr, 0.49, 1},
                                           WaveCase{W::sqr, 0.5, -1}, WaveCase{W::saw, 0.3, 0.3f},
                                           WaveCase{W::saw, 1.3, 0.3f}, WaveCase{W::inv, 0.3, 0.7f},
                                           WaveCase{W::inv, 0, 1}, WaveCase{W(9), 0.3, 1}));

TEST(FlickeringLight, AmplitudeBaseAndNoise) {
  test::TestHost t{test::FixtureAssets("freedrive")};
  ASSERT_TRUE(t.Boot("Dressing"));
  auto* f = t.Script<FlickeringLight>("Lamp");
  f->waveform = W::saw;
  f->frequency = 1;
  f->amplitude = 2;
  f->baseStart = 0.5f;
  f->phase = 0.25f - float(t.host->clock().time());
  // The saw at 0.25 is scaled first and then shifted: 0.25 * 2 + 0.5 = 1.0.
  EXPECT_NEAR(f->EvalWave(), 1.0f, 1e-4);
  f->waveform = W::noise;
  f->amplitude = 1;
  f->baseStart = 0;
  // Noise has no fixed expected value, so repeated draws check its range, with -1 excluded and 1
  // allowed.
  for (int k = 0; k < 50; ++k) {
    float y = f->EvalWave();
    EXPECT_GT(y, -1.0f);
    EXPECT_LE(y, 1.0f);
  }
}

TEST(FlickeringLight, MultipliesAllFourChannelsOfTheStartColour) {
  test::TestHost t{test::FixtureAssets("freedrive")};
  ASSERT_TRUE(t.Boot("Dressing"));
  auto* f = t.Script<FlickeringLight>("Lamp");
  Light* light = t.host->Find("Lamp")->Get<Light>();
  EXPECT_EQ(f->originalColor, (Color{0.8f, 0.6f, 0.4f, 1}));
  t.Seconds(0.5f);  // default sine with a 2 s period: a quarter in, the factor is near 1
  t.Frames(1);
  // The clock has not moved since the last frame, so this call yields the same factor the script
  // applied to the light.
  float k = f->EvalWave();
  EXPECT_NEAR(light->color.r, 0.8f * k, 1e-5);
  EXPECT_NEAR(light->color.g, 0.6f * k, 1e-5);
  EXPECT_NEAR(light->color.b, 0.4f * k, 1e-5);
  EXPECT_NEAR(light->color.a, 1.0f * k, 1e-5);
  // Half a period further on the factor is near -1, so red is about -0.8 and alpha about -1. The
  // colour is not clamped at zero.
  t.Seconds(1);  // three quarters in: the negative of the colour
  EXPECT_LT(light->color.r, -0.7f);
  EXPECT_LT(light->color.a, -0.9f);
}

// A wrong name in the scene data stops the boot, and the message gives the file, object, field and
// offending value.
TEST(FlickeringLight, AnUnknownWaveFormFailsTheLoadClearly) {
  test::TestHost t{test::FixtureAssets("freedrive")};
  EXPECT_FALSE(t.Boot("BadWave"));
  EXPECT_TRUE(
      t.Logged("badwave.json: Lamp: FlickeringLight.waveform: unknown wave form \"square\""));
}

// Both toggles react to the release of the key, so each release passed to a single frame flips the
// light and the sound exactly once.
TEST(KeyToggles, KeyPSwitchesTheLightAndTheSound) {
  test::TestHost t{test::FixtureAssets("freedrive")};
  ASSERT_TRUE(t.Boot("Dressing"));
  Light* light = t.host->Find("Lamp")->Get<Light>();
  SoundSource* sound = t.host->Find("Radio")->Get<SoundSource>();
  FrameInput p;
  p.keysReleased = {KeyP};
  FrameInput other;
  other.keysReleased = {KeyC};
  // Releasing a different key comes first, to show that the toggles do not answer to just any
  // release.
  t.host->Frame(1.0f / 60, other);
  EXPECT_TRUE(light->enabled);
  EXPECT_TRUE(sound->enabled);
  t.host->Frame(1.0f / 60, p);
  EXPECT_FALSE(light->enabled);
  EXPECT_FALSE(sound->enabled);
  t.Frames(3);  // held state is not a release
  EXPECT_FALSE(light->enabled);
  t.host->Frame(1.0f / 60, p);
  EXPECT_TRUE(light->enabled);
  EXPECT_TRUE(sound->enabled);
}

}  // namespace
}  // namespace bp
