// The game's own camera rig, tutorial overlay and free-drive scene, as the gameplay scenes
// use them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/level/FreeMode.hpp"
#include "game/level/FreeModePlayer.hpp"
#include "game/presentation/CabCamera.hpp"
#include "game/presentation/ChangeMaterials.hpp"
#include "game/presentation/camerascript1.hpp"
#include "game/presentation/smoothfollow.hpp"
#include "game/presentation/tutorialscript.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

class GamePrefabs : public ::testing::Test {
 protected:
  void SetUp() override {
    t.host->progress().SetInt("vehicle", 1);
    ASSERT_TRUE(t.Boot("FreeMode"));
  }
  SceneObject* Find(const std::string& path) { return t.host->Find(path); }
  // A view shows while its object is active (its camera stays enabled).
  bool CameraOn(const char* view) {
    SceneObject* o = Find(std::string("CameraRig/") + view);
    return o->activeSelf() && o->Get<Camera>()->enabled;
  }
  test::TestHost t{test::GameAssets()};
};

TEST_F(GamePrefabs, CameraButtonCyclesChaseCabAndTopCameras) {
  EXPECT_TRUE(CameraOn("ChaseCamera"));
  EXPECT_FALSE(CameraOn("CabCamera"));
  EXPECT_FALSE(CameraOn("TopCamera"));
  const char* order[] = {"CabCamera", "TopCamera", "ChaseCamera"};
  for (const char* view : order) {
    t.host->ClickButton(Find("CameraRig/CameraButton")->handle());
    t.Frames(1);
    for (const char* v : {"ChaseCamera", "CabCamera", "TopCamera"})
      EXPECT_EQ(CameraOn(v), std::string(v) == view) << v;
  }
}

TEST_F(GamePrefabs, EveryViewFollowsTheChosenVehicle) {
  for (const char* v : {"CabCamera", "TopCamera"}) Find(std::string("CameraRig/") + v)->SetActive(true);
  t.Seconds(4);
  SceneObject* bus = Find("Vehicles/SchoolBus");
  ASSERT_TRUE(bus->activeSelf());
  Vec3 at = bus->position();
  Vec3 chase = Find("CameraRig/ChaseCamera")->position();
  Vec3 top = Find("CameraRig/TopCamera")->position();
  Vec3 cab = Find("CameraRig/CabCamera")->position();
  // The school bus (vehicle 1) at its own distance, nearer than the city bus's.
  auto* follow = Find("CameraRig/ChaseCamera")->Get<smoothfollow>();
  ASSERT_GE(follow->distances.size(), 2u);
  EXPECT_LT(follow->distances[1], follow->distance);
  EXPECT_NEAR(Distance({chase.x, 0, chase.z}, {at.x, 0, at.z}), follow->distances[1], 0.1);
  EXPECT_LT(chase.z, at.z);  // behind a vehicle facing +Z
  EXPECT_GT(top.y - at.y, 25);
  // The cab view sits at the school bus's driver's seat, behind its windscreen, looking ahead.
  EXPECT_NEAR(cab.z - at.z, 2.3f, 0.05);
  EXPECT_LT(cab.x - at.x, 0);
  EXPECT_GT(Find("CameraRig/CabCamera")->rotation().Forward().z, 0.95f);
}

TEST_F(GamePrefabs, TutorialOverlayHandsAnswerTheirTaps) {
  SceneObject* overlay = t.host->Instantiate("tutorial_overlay", {}, {});
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->name(), "TutorialOverlay");
  EXPECT_FALSE(overlay->activeSelf());
  overlay->SetActive(true);  // what the level controller does on a first level
  t.Seconds(3.1f);
  auto* tut = overlay->Get<tutorialscript>();
  ASSERT_EQ(tut->allbutton.size(), 4u);
  EXPECT_EQ(t.host->clock().timeScale, 0);
  for (int k = 0; k < 4; ++k) {
    SceneObject* hand = tut->allbutton[size_t(k)].get();
    ASSERT_TRUE(hand->activeSelf()) << k;
    t.host->ClickButton(hand->handle());
    t.Frames(1);
    EXPECT_FALSE(hand->activeSelf()) << k;
    EXPECT_EQ(t.host->clock().timeScale, 1);
    t.Seconds(4.1f);
  }
  EXPECT_EQ(t.host->clock().timeScale, 1);
  t.host->ClickButton(overlay->FindChild("CloseTutorial")->handle());
  t.Frames(1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_FALSE(overlay->FindChild("LastHand")->activeSelf());
}

TEST_F(GamePrefabs, FreeModeSceneIsWiredTogether) {
  auto* fm = t.Script<FreeMode>("FreeMode");
  ASSERT_NE(fm, nullptr);
  EXPECT_GT(fm->totalSeconds, 0);
  for (auto* ref : {&fm->settingsPanel, &fm->adLoading, &fm->failPanel, &fm->pausePanel,
                    &fm->loadingPanel, &fm->steeringActive, &fm->touchActive})
    EXPECT_TRUE(*ref);
  ASSERT_TRUE(fm->timer);
  ASSERT_TRUE(fm->soundSlider);
  // Every vehicle carries the pick-up rule, pointed at this controller.
  for (auto& v : fm->player) {
    auto* rule = v->Get<FreeModePlayer>();
    ASSERT_NE(rule, nullptr) << v->name();
    EXPECT_EQ(rule->game.get(), fm);
    EXPECT_TRUE(rule->old);
  }
  // The views follow the same vehicles in the same order.
  auto* chase = t.Script<smoothfollow>("CameraRig/ChaseCamera");
  auto* cab = t.Script<CabCamera>("CameraRig/CabCamera");
  ASSERT_EQ(chase->player.size(), fm->player.size());
  ASSERT_EQ(cab->player.size(), fm->player.size());
  ASSERT_EQ(cab->seats.size(), fm->player.size());
  for (size_t k = 0; k < fm->player.size(); ++k) {
    EXPECT_EQ(chase->player[k].get(), fm->player[k].get());
    EXPECT_EQ(cab->player[k].get(), fm->player[k].get());
  }
  // Pick-ups are triggers along the roads; enough of them to keep driving.
  int gates = 0;
  for (auto* g : Find("Pickups")->children()) {
    EXPECT_EQ(g->tag(), "Checkpoint");
    ASSERT_NE(g->Get<Collider>(), nullptr);
    EXPECT_TRUE(g->Get<Collider>()->isTrigger);
    ++gates;
  }
  EXPECT_GE(gates, 10);
  // Both looks write the same materials.
  auto* cm = t.Script<ChangeMaterials>("Dressing");
  EXPECT_EQ(cm->original_mat.size(), cm->traack_mat_night.size());
  EXPECT_EQ(cm->track_maat_day.size(), cm->traack_mat_night.size());
  EXPECT_EQ(cm->day_mat_rock.size(), cm->night_Mat_rock.size());
  EXPECT_EQ(cm->original_mat_rock.size(), cm->night_Mat_rock.size());
}

}  // namespace
}  // namespace bp
