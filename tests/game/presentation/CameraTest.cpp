// The two view switchers and the chase camera.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/presentation/camerascript.hpp"
#include "game/presentation/camerascript1.hpp"
#include "game/presentation/smoothfollow.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(t.Boot("Views")); }

  // Which views show: an enabled camera for camerascript, an active object for camerascript1.
  std::vector<bool> CamerasOn() {
    std::vector<bool> on;
    for (auto& v : t.Script<camerascript>("Switcher")->Allcameras)
      on.push_back(v->Get<Camera>()->enabled);
    return on;
  }
  std::vector<bool> ViewsActive() {
    std::vector<bool> on;
    for (auto& v : t.Script<camerascript1>("Switcher1")->Allcameras) on.push_back(v->activeSelf());
    return on;
  }

  test::TestHost t{test::FixtureAssets("freedrive")};
};

using V = std::vector<bool>;

TEST_F(CameraTest, EnableSwitcherCyclesThreeViewsFromView0) {
  auto* s = t.Script<camerascript>("Switcher");
  EXPECT_EQ(CamerasOn(), (V{true, false, false, false}));
  const V expected[] = {
      {false, true, false, false}, {false, false, true, false}, {true, false, false, false}};
  for (const V& e : expected) {
    s->camerabtn();
    EXPECT_EQ(CamerasOn(), e);
  }
  EXPECT_EQ(s->i, 0);
}

TEST_F(CameraTest, EnableSwitcherFromView2GoesToView0) {
  auto* s = t.Script<camerascript>("Switcher");
  s->Allcameras[0]->Get<Camera>()->enabled = false;
  s->i = 2;
  s->Start();
  EXPECT_EQ(CamerasOn(), (V{false, false, true, false}));
  s->camerabtn();
  EXPECT_EQ(CamerasOn(), (V{true, false, false, false}));
  EXPECT_EQ(s->i, 0);
}

TEST_F(CameraTest, ActivateSwitcherCyclesThreeViewsFromView0) {
  auto* s = t.Script<camerascript1>("Switcher1");
  EXPECT_TRUE(s->Allcameras[0]->Get<Camera>()->enabled);  // start enables the camera only
  EXPECT_EQ(ViewsActive(), (V{true, false, false, false}));
  const V expected[] = {
      {false, true, false, false}, {false, false, true, false}, {true, false, false, false}};
  for (const V& e : expected) {
    s->camerabtn();
    EXPECT_EQ(ViewsActive(), e);
  }
}

TEST_F(CameraTest, ActivateSwitcherFromView2GoesToView0) {
  auto* s = t.Script<camerascript1>("Switcher1");
  s->Allcameras[0]->SetActive(false);
  s->Allcameras[2]->SetActive(true);
  s->i = 2;
  s->camerabtn();
  EXPECT_EQ(ViewsActive(), (V{true, false, false, false}));
}

struct AngleCase {
  float a, b, t, expected;
};

class AngleInterpolation : public ::testing::TestWithParam<AngleCase> {};

TEST_P(AngleInterpolation, TurnsTheShorterWay) {
  const AngleCase& c = GetParam();
  EXPECT_NEAR(smoothfollow::InterpolateAngle(c.a, c.b, c.t), c.expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, AngleInterpolation,
                         ::testing::Values(AngleCase{350, 10, 0.5f, 360},  // across north, forwards
                                           AngleCase{10, 350, 0.5f, 0},  // across north, backwards
                                           AngleCase{0, 90, 0.5f, 45},
                                           AngleCase{90, 0, 0.25f, 67.5f},
                                           AngleCase{0, 270, 1, -90},     // -90 is the shorter way
                                           AngleCase{20, 200, 2, 200},    // t clamps to 1
                                           AngleCase{20, 200, -1, 20}));  // t clamps to 0

TEST_F(CameraTest, FollowsTheChosenVehicleFromBehindAndAbove) {
  SceneObject* cam = t.host->Find("Chase");
  t.host->progress().SetInt("vehicle", 0);
  t.Seconds(5);  // closes in on the wanted height at the damping rate
  Vec3 p = cam->position();
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.z, -10, 1e-3);  // distance 10 behind a target facing +Z
  EXPECT_NEAR(p.y, 5, 0.01);
  EXPECT_NEAR(cam->rotation().Forward().z, 10 / std::sqrt(125.0f), 1e-3);  // looks at the target

  // The saved choice is read every frame: now the second vehicle, facing +X.
  t.host->progress().SetInt("vehicle", 1);
  t.Seconds(5);
  p = cam->position();
  EXPECT_NEAR(p.x, 40, 0.05);
  EXPECT_NEAR(p.z, 0, 0.05);
  EXPECT_NEAR(p.y, 7, 0.01);
}

// Each vehicle its own distance and height (the scene's default where the lists stop); a wall
// between the vehicle and where the camera wants to be pulls the camera in front of it.
TEST_F(CameraTest, EachVehicleItsOwnDistanceAndTheCameraStaysOutOfWalls) {
  SceneObject* cam = t.host->Find("ChaseEach");
  struct Case {
    int vehicle;
    Vec3 expected;
  };
  for (Case c : {Case{0, {0, 6, -12}}, Case{1, {34, 7, 0}}, Case{2, {-50, 5, -6.3f}}}) {
    SCOPED_TRACE(c.vehicle);
    t.host->progress().SetInt("vehicle", c.vehicle);
    t.Seconds(8);
    Vec3 p = cam->position();
    EXPECT_NEAR(p.x, c.expected.x, 0.1);
    EXPECT_NEAR(p.z, c.expected.z, 0.1);
    if (c.vehicle != 2) {
      EXPECT_NEAR(p.y, c.expected.y, 0.05);
    }
    if (c.vehicle == 2) {
      EXPECT_GT(p.z, -6.8f);  // in front of the wall at z -7, not in it
    }
  }
}

TEST_F(CameraTest, FrozenClockNeitherTurnsNorRises) {
  SceneObject* cam = t.host->Find("Chase");
  t.host->progress().SetInt("vehicle", 1);
  t.Frames(1);
  Vec3 before = cam->position();
  float yaw = cam->rotation().Yaw();
  t.host->clock().timeScale = 0;
  t.Seconds(2);
  EXPECT_NEAR(cam->position().y, before.y, 1e-5);
  EXPECT_NEAR(cam->rotation().Yaw(), yaw, 1e-3);
  EXPECT_NEAR(Distance(cam->position(), before), 0, 1e-4);
}

TEST_F(CameraTest, NoTargetLeavesTheCameraWhereItStands) {
  SceneObject* cam = t.host->Find("Chase");
  t.host->progress().SetInt("vehicle", 7);
  t.Seconds(1);
  EXPECT_EQ(cam->position(), (Vec3{0, 1, -30}));
  t.host->Find("Vehicles/CityBus")->Destroy();
  t.Frames(1);  // gone at the end of this frame
  t.host->progress().SetInt("vehicle", 0);
  t.Seconds(1);
  EXPECT_EQ(cam->position(), (Vec3{0, 1, -30}));
}

}  // namespace
}  // namespace bp
