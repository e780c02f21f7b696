// The four parking modes on small fixture scenes (tests/fixtures/level): ten levels with time
// limits 120, 1, 0, 660 and then 100 s, two vehicles, every panel and button.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/level/ParkingContactRules.hpp"
#include "game/level/ParkingController.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneObject.hpp"
#include "support/TestHost.hpp"

namespace bp::test {

struct ModeCase {
  std::string scene;
  const ParkingMode* mode;
  std::string currentKey, unlockedKey;
};

inline void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.scene;
}

inline const ModeCase kModes[] = {
    {"junglemode", &kJungleMode, "CurrentLevel", "ModeOnelevelOpen"},
    {"SnowMode", &kSnowMode, "CurrentLevel2", "ModeTwolevelOpen"},
    {"DesertScene", &kDesertMode, "CurrentLevel3", "ModeThreelevelOpen"},
    {"MountainScene", &kMountainMode, "CurrentLevel4", "ModeFourlevelOpen"},
};

inline std::string ModeName(const ::testing::TestParamInfo<ModeCase>& info) {
  return info.param.scene;
}

inline void LowerAllFlags() {
  for (auto& m : kModes) *m.mode->failfalg = *m.mode->comflag = false;
}

class LevelTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  void SetUp() override { LowerAllFlags(); }
  void TearDown() override { LowerAllFlags(); }

  const ModeCase& M() const { return GetParam(); }
  bool& failfalg() { return *M().mode->failfalg; }
  bool& comflag() { return *M().mode->comflag; }
  SavedProgress& store() { return t.host->progress(); }

  // Boots the mode's scene at a level; "tut" is set so no tutorial shows unless asked for.
  void Play(int level, int vehicle = 0, bool tutorialSeen = true) {
    store().SetInt(M().currentKey, level);
    store().SetInt("vehicle", vehicle);
    if (tutorialSeen) store().SetInt("tut", 1);
    ASSERT_TRUE(t.Boot(M().scene)) << (t.lines.empty() ? "" : t.lines.back());
    ASSERT_NE(C(), nullptr);
  }
  ParkingController* C() { return t.Script<ParkingController>("Controller"); }
  SceneObject* Find(const std::string& path) { return t.host->Find(path); }
  bool Active(const std::string& path) {
    SceneObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  void Press(const std::string& path) {
    SceneObject* o = Find(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(o->activeInHierarchy()) << path << " is not on screen";
    t.host->ClickButton(o->handle());
  }
  // The run is over: no driving controls, vehicle or camera rig, the standby camera instead.
  void ExpectNothingToDrive() {
    for (const char* path : {"Canvas/Controls", "Vehicles/V0", "CameraRig"})
      EXPECT_FALSE(Active(path)) << path;
    EXPECT_TRUE(Active("StandbyCamera"));
  }
  std::string Label() { return Find("Canvas/Time")->Get<TextLabel>()->text; }
  float TimeScale() { return t.host->clock().timeScale; }
  std::string SceneName() { return t.host->scenes().ActiveSceneName(); }
  // Raises a flag as the contact rule would, and runs the frame that takes it.
  void Raise(bool& flag) {
    flag = true;
    t.Frames(1);
  }

  TestHost t{FixtureAssets("level")};
};

}  // namespace bp::test
