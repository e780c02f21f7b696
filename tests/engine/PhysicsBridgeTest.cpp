#include <gtest/gtest.h>

#include "engine/physics/PhysicsBridge.hpp"
#include "tools/PhysicsCommands.hpp"
#include "tools/ScenarioRunner.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "engine/Host.hpp"
#include "support/TestHost.hpp"

namespace bp {

// Writes down every contact its object reports, with the tag the script sees.
class ContactProbe : public Behaviour {
 public:
  std::vector<std::string> triggers, collisions;
  static void Describe(ScriptInfo&) {}
  void OnTriggerEnter(const Contact& c) override { triggers.push_back(c.tag); }
  void OnCollisionEnter(const Contact& c) override { collisions.push_back(c.tag); }
};
BP_REGISTER_SCRIPT(ContactProbe);

namespace {

using test::FixtureAssets;
using test::TestHost;

class PhysicsBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(t.Boot()); }
  void Drive(float throttle, float steer, float brake, float seconds) {
    FrameInput in;
    in.throttle = throttle;
    in.steer = steer;
    in.brake = brake;
    for (int i = 0; i < int(seconds * 60); ++i) t.host->Frame(1.0f / 60, in);
  }
  SceneObject& Bus() { return *t.host->Find("Bus"); }
  ContactProbe& BusProbe() { return *Bus().Get<ContactProbe>(); }
  TestHost t{FixtureAssets("physics")};
};

TEST_F(PhysicsBridgeTest, DrivingIntoTheZoneReportsOneTriggerBeginOnBothSides) {
  Drive(1, 0, 0, 9);
  EXPECT_GT(Bus().position().z, 30);
  EXPECT_EQ(BusProbe().triggers, (std::vector<std::string>{"Complete"}));
  EXPECT_EQ(t.Script<ContactProbe>("Zone")->triggers, (std::vector<std::string>{"Player"}));
}

TEST_F(PhysicsBridgeTest, PersistingOverlapIsNotReportedTwiceButReentryIs) {
  SceneObject& bus = Bus();
  bus.SetPosition({0, 0, 30});
  t.Frames(60);
  EXPECT_EQ(BusProbe().triggers.size(), 1u);
  bus.SetPosition({0, 0, 0});
  t.Frames(10);
  bus.SetPosition({0, 0, 30});
  t.Frames(10);
  EXPECT_EQ(BusProbe().triggers.size(), 2u);
}

TEST_F(PhysicsBridgeTest, SolidObjectReportsCollisionWithItsTag) {
  Bus().SetPosition({0, 0, 50});
  Drive(1, 0, 0, 5);
  ASSERT_FALSE(BusProbe().collisions.empty());
  EXPECT_EQ(BusProbe().collisions.front(), "Water");
}

// What the sound side hears of contacts: a heavy body against a wall thuds, a small one on the
// ground knocks, entering a "Water" zone splashes; each with its impulse, where it happened.
TEST_F(PhysicsBridgeTest, ContactsReachTheSoundSideAsImpactsOfTheirKind) {
  std::vector<SoundImpact> heard;
  auto run = [&](float throttle, float seconds) {
    FrameInput in;
    in.throttle = throttle;
    for (int i = 0; i < int(seconds * 60); ++i) {
      t.host->Frame(1.0f / 60, in);
      for (const SoundImpact& s : t.host->audio().impacts) heard.push_back(s);
    }
  };
  // The one impact of a kind heard since the last clear (the bus may roll on into others).
  auto only = [&](SoundImpact::Kind kind) {
    std::vector<SoundImpact> of;
    for (const SoundImpact& s : heard)
      if (s.kind == kind) of.push_back(s);
    EXPECT_EQ(of.size(), 1u);
    return of.empty() ? SoundImpact{} : of[0];
  };
  Bus().SetPosition({0, 0, 50});
  run(1, 5);
  SoundImpact wall = only(SoundImpact::Kind::Thud);
  EXPECT_GT(wall.impulse, 1000);
  EXPECT_NEAR(wall.position.z, 59.5f, 1.5f);

  heard.clear();
  Bus().SetPosition({0, 0, 0});
  t.host->Find("Zone")->SetTag("Water");
  run(1, 9);
  SoundImpact splash = only(SoundImpact::Kind::Splash);
  EXPECT_GT(splash.impulse, 12000 * 2.0f) << "a 12 t bus at walking pace or more";

  heard.clear();
  t.host->Find("Stone")->Get<RigidBody>()->SetKinematic(false);
  run(0, 2);
  EXPECT_NEAR(only(SoundImpact::Kind::Knock).position.x, 20, 1);
}

TEST_F(PhysicsBridgeTest, DestroyedOrDeactivatedZoneReportsNothing) {
  t.host->Find("Zone")->SetActive(false);
  Drive(1, 0, 0, 9);
  EXPECT_TRUE(BusProbe().triggers.empty());
}

TEST_F(PhysicsBridgeTest, KinematicSwitchFreezesTheVehicleWithinAStep) {
  Drive(1, 0, 0, 3);
  ASSERT_GT(std::fabs(Bus().Get<DrivableVehicle>()->speedKmh), 5);
  Bus().Get<RigidBody>()->SetKinematic(true);
  t.Frames(1);
  Vec3 held = Bus().position();
  Drive(1, 0, 0, 2);
  EXPECT_LT(Distance(Bus().position(), held), 0.01f);
}

TEST_F(PhysicsBridgeTest, KinematicStoneMadeDynamicFalls) {
  SceneObject& stone = *t.host->Find("Stone");
  t.Frames(30);
  EXPECT_FLOAT_EQ(stone.position().y, 5);
  stone.Get<RigidBody>()->SetKinematic(false);
  t.Frames(120);
  EXPECT_LT(stone.position().y, 1);
}

// A cone stands fixed until the bus strikes it; then, with the bus taken away as a failed run
// takes it, it is knocked ahead, tips over and within 2.5 s lies still on its side on the
// ground: not flung, not sunk, not rocking.
void StrikeTheCone(test::TestHost& t, float busZ, float kmh) {
  SceneObject& bus = *t.host->Find("Bus");
  SceneObject& cone = *t.host->Find("Cone");
  const Vec3 stood = cone.position();
  bus.SetPosition({-20, 0, busZ});  // 12 m long, behind the cone
  t.Frames(30);
  EXPECT_EQ(Distance(cone.position(), stood), 0) << "fixed until struck";
  FrameInput ahead;
  ahead.throttle = 1;
  float struckAt = 0;  // km/h, the frame before the touch
  auto& touched = bus.Get<ContactProbe>()->collisions;
  for (int i = 0; i < 600 && touched.empty(); ++i) {
    struckAt = std::fabs(bus.Get<DrivableVehicle>()->speedKmh);
    t.host->Frame(1.0f / 60, ahead);
  }
  ASSERT_EQ(touched, (std::vector<std::string>{"Water"}));
  EXPECT_GT(struckAt, kmh);
  bus.SetActive(false);
  float highest = 0;
  std::vector<Vec3> track;
  for (int i = 0; i < 150; ++i) {
    t.Frames(1);
    highest = std::max(highest, cone.position().y);
    track.push_back(cone.position());
  }
  EXPECT_FALSE(cone.Get<RigidBody>()->isKinematic);
  EXPECT_LT(highest, 0.5f) << "knocked, not thrown";
  Vec3 at = cone.position();
  EXPECT_GT(at.z, stood.z + 0.5f) << "ahead of the bus";
  EXPECT_LT(Distance(at, stood), 5) << "near where it stood";
  Vec3 axis = cone.rotation().Rotate({0, 1, 0});
  EXPECT_LT(std::fabs(axis.y), 0.5f) << "lying down";
  // Its foot's corners and its tip are on or above the ground.
  float lowest = 1;
  for (Vec3 p : {Vec3{0.25f, 0, 0.25f}, Vec3{-0.25f, 0, 0.25f}, Vec3{0.25f, 0, -0.25f},
                 Vec3{-0.25f, 0, -0.25f}, Vec3{0, 0.79f, 0}})
    lowest = std::min(lowest, (at + cone.rotation().Rotate(p)).y);
  EXPECT_GT(lowest, -0.05f);
  EXPECT_LT(Distance(track[track.size() - 16], at), 0.01f) << "still for the last quarter second";
}

TEST_F(PhysicsBridgeTest, AStruckConeIsKnockedOverAndLiesOnTheGround) { StrikeTheCone(t, 0, 15); }

// A creeping bus would go on pushing it over: it goes over all the same.
TEST_F(PhysicsBridgeTest, AConeStruckByACreepingBusGoesOverToo) { StrikeTheCone(t, 12.5f, 0.5f); }

TEST_F(PhysicsBridgeTest, ScenarioTeleportsIntoTheTaggedZone) {
  ScenarioRunner r(*t.host);
  InstallPhysicsCommands(r);
  EXPECT_EQ(r.Run("teleport Complete\nframes 2\nexpect near Complete 0.5\nexpect speed-below 1\n"), 0)
      << r.lastOutput;
  EXPECT_EQ(BusProbe().triggers, (std::vector<std::string>{"Complete"}));
}

TEST_F(PhysicsBridgeTest, FollowCameraTrailsThePlayersVehicleAndHoldsWhileFrozen) {
  SceneObject& cam = *t.host->Find("Cam");
  t.host->clock().timeScale = 0;
  t.Frames(30);
  EXPECT_EQ(cam.position(), (Vec3{0, 10, -40}));
  t.host->clock().timeScale = 1;
  t.Frames(300);
  Vec3 behind = Bus().position() - Bus().rotation().Forward() * 14 + Vec3{0, 6, 0};
  EXPECT_LT(Distance(cam.position(), behind), 0.5f);
  EXPECT_GT(Dot(cam.rotation().Forward(), Bus().position() - cam.position()), 0);
}

TEST_F(PhysicsBridgeTest, WheelObjectsSteerAndSpinWithTheVehicle) {
  SceneObject& front = *t.host->Find("Bus/Model/Wheel0");
  SceneObject& rear = *t.host->Find("Bus/Model/Wheel2");
  Quat rearBefore = rear.rotation();
  Drive(0.6f, 1, 0, 1.5f);
  float busYaw = Bus().rotation().Yaw();
  EXPECT_GT(front.rotation().Yaw() - busYaw, 10);            // steered right
  EXPECT_NEAR(rear.rotation().Yaw() - busYaw, 0, 1);         // rear wheels only spin
  EXPECT_FALSE(rear.rotation() == rearBefore);
  EXPECT_LT(Distance(front.position(), Bus().position()), 8);  // where the physics has it
}

TEST_F(PhysicsBridgeTest, SameInputGivesBitIdenticalRuns) {
  auto run = [] {
    TestHost h(FixtureAssets("physics"));
    h.Boot();
    for (int i = 0; i < 10000; ++i) {
      FrameInput in;
      in.throttle = (i / 600) % 2 ? -0.5f : 1.0f;
      in.steer = std::sin(i * 0.01f);
      h.host->Frame(1.0f / 60, in);
    }
    SceneObject* bus = h.host->Find("Bus");
    return std::pair(bus->position(), bus->rotation());
  };
  auto a = run(), b = run();
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
}

}  // namespace
}  // namespace bp
