#include <gtest/gtest.h>

#include "PhysicsTestScene.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace bp {
namespace {

using testing::AddBox;
using testing::AddRoad;
using testing::AddZone;
using testing::BoxSettings;
using testing::CityBus;
using testing::DriveToZ;
using testing::kBusId;
using testing::kRoadId;
using testing::Recorder;

constexpr uint64_t kZoneId = 50;

TEST(PhysicsWorld, BusThroughZoneBeginsOncePerEntryAndWheelsKeepTheRoad) {
  PhysicsWorld w;
  AddRoad(w);
  AddZone(w, 20, 24, kZoneId);
  Vehicle bus(w, CityBus(), {0, 0, 0}, {}, kBusId);
  Recorder rec{w};

  // In: the zone reaches below the road, yet the wheels still ride on the road inside it.
  ASSERT_GE(DriveToZ(bus, rec, 22), 0);
  EXPECT_EQ(rec.CountWith(kZoneId), 1);
  EXPECT_NEAR(bus.Pose().position.y, 0, 0.05);

  // Staying inside (stopped) reports nothing more.
  bus.SetInput(0, 0, 1);
  rec.Step(120);
  EXPECT_EQ(rec.CountWith(kZoneId), 1);

  // Out through the far end, then back in: a second begin.
  ASSERT_GE(DriveToZ(bus, rec, 36), 0);
  ASSERT_GE(DriveToZ(bus, rec, 22), 0);
  EXPECT_EQ(rec.CountWith(kZoneId), 2);
  ASSERT_EQ(rec.begins.size(), 2u);  // nothing from the road
  for (const ContactBegin& c : rec.begins) {
    EXPECT_TRUE(c.trigger);
    EXPECT_EQ(c.userA, kZoneId);  // made first
    EXPECT_EQ(c.b, bus.Body());
  }
}

TEST(PhysicsWorld, BusFrozenOnEnteringAFinishZoneStaysPutWithoutNewBegins) {
  PhysicsWorld w;
  AddRoad(w);
  AddZone(w, 20, 40, kZoneId, 4.0f);  // a tall finish zone
  Vehicle bus(w, CityBus(), {0, 0, 0}, {}, kBusId);
  int frozenAt = -1;
  for (int i = 0; i < 1200 && frozenAt < 0; ++i) {
    bus.SetInput(0.6f, 0, 0);
    w.Step();
    for (const ContactBegin& c : w.TakeBegins())
      if (c.userA == kZoneId && c.userB == kBusId) {
        w.SetKinematic(c.b, true);  // what the contact rule does on entering the zone
        frozenAt = i;
      }
  }
  ASSERT_GE(frozenAt, 0);
  BodyPose at = bus.Pose();
  Recorder rec{w};
  rec.Step(120);
  EXPECT_TRUE(rec.begins.empty());
  EXPECT_EQ(bus.Pose().position, at.position);
  w.SetKinematic(bus.Body(), false);  // released inside the zone: still the same contact
  rec.Step(60);
  EXPECT_TRUE(rec.begins.empty());
}

TEST(PhysicsWorld, SolidWallBeginsOneCollisionWhilePushedAgainst) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle bus(w, CityBus(), {0, 0, 0}, {}, kBusId);
  AddBox(w, {0, 1.5f, 16}, {3, 1.5f, 0.5f}, 60);
  Recorder rec{w};
  ASSERT_GE(DriveToZ(bus, rec, 9.0f, 4), 0);  // creep up to it at parking pace
  for (int i = 0; i < 300; ++i) {             // then on into the wall, and keep pushing
    bus.SetInput(0.4f, 0, 0);
    rec.Step();
  }
  ASSERT_EQ(rec.CountWith(60), 1);
  EXPECT_FALSE(rec.begins[0].trigger);
  EXPECT_EQ(rec.begins[0].a, bus.Body());                  // the bus was made before the wall
  EXPECT_LT(bus.Pose().position.z, 16 - 0.5f - 6 + 0.2f);  // held back by the wall
}

// The sound side scales a knock by how hard the bodies met: the impulse of the begin step,
// at the point where they touched. A zone pushes nothing.
TEST(PhysicsWorld, BeginCarriesTheImpulseAndPointOfTheTouch) {
  float last = 0;
  for (float speed : {1.0f, 4.0f, 12.0f}) {
    PhysicsWorld w;
    AddRoad(w);
    BodyId box = AddBox(w, {0, 0.45f, 0}, {0.25f, 0.4f, 0.25f}, 70, 5);  // 5 cm up
    w.SetLinearVelocity(box, {0, -speed, 0});
    Recorder rec{w};
    for (int i = 0; i < 120 && rec.begins.empty(); ++i) rec.Step();
    ASSERT_EQ(rec.begins.size(), 1u);
    SCOPED_TRACE(::testing::Message() << speed << " m/s");
    EXPECT_GT(rec.begins[0].impulse, last * 1.5f);
    EXPECT_NEAR(rec.begins[0].point.y, 0, 0.25f);  // within a step's sinking-in
    last = rec.begins[0].impulse;
  }
  // The solver stops most of the momentum in that first step; the rest follows in the next.
  EXPECT_GT(last, 0.3f * 5 * 12);
  EXPECT_LT(last, 1.5f * 5 * 12);

  PhysicsWorld w;
  AddRoad(w);
  Vehicle bus(w, CityBus(), {0, 0, 0}, {}, kBusId);
  AddZone(w, 4, 8, 50);
  Recorder rec{w};
  ASSERT_GE(DriveToZ(bus, rec, 6), 0);
  ASSERT_EQ(rec.CountWith(50), 1);
  EXPECT_EQ(rec.begins.back().impulse, 0);
}

TEST(PhysicsWorld, StaticBodiesNeverTouchEachOtherAndBeginsComeInCreationOrder) {
  PhysicsWorld w;
  AddBox(w, {0, 0, 0}, {1, 1, 1}, 10);  // two overlapping static boxes: never a contact
  AddBox(w, {0.5f, 0, 0}, {1, 1, 1}, 11);
  AddRoad(w);
  // Three crates land in the same step; they were made in the order 22, 20, 21.
  for (uint64_t id : {22, 20, 21})
    AddBox(w, {float(id - 20) * 3, 1.0f, 10}, {0.5f, 0.5f, 0.5f}, id, 100);
  Recorder rec{w};
  rec.Step(120);
  ASSERT_EQ(rec.begins.size(), 3u);
  for (const ContactBegin& c : rec.begins) {
    EXPECT_EQ(c.userA, kRoadId);
    EXPECT_FALSE(c.trigger);
  }
  EXPECT_EQ(rec.begins[0].userB, 22u);
  EXPECT_EQ(rec.begins[1].userB, 20u);
  EXPECT_EQ(rec.begins[2].userB, 21u);
}

TEST(PhysicsWorld, ZonesTakeDynamicBodiesOnly) {
  PhysicsWorld w;
  AddRoad(w);
  BodyId zone = AddZone(w, -5, 5, kZoneId, 4.0f);
  AddBox(w, {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 10);  // static scenery inside the zone
  BodySettings stone = BoxSettings({2, 1, 0}, {0.5f, 0.5f, 0.5f}, 11, 100);
  stone.kinematic = true;
  w.AddBody(stone);
  BodySettings other = BoxSettings({0, 1, 3}, {1, 1, 1}, 12);  // another zone overlapping it
  other.trigger = true;
  w.AddBody(other);
  AddBox(w, {-2, 3, 0}, {0.5f, 0.5f, 0.5f}, 13, 100);  // a crate falling through it
  Recorder rec{w};
  rec.Step(60);
  ASSERT_EQ(rec.CountWith(kZoneId), 1);
  EXPECT_EQ(rec.begins[0].userB, 13u);
  EXPECT_EQ(rec.begins[0].a, zone);
  EXPECT_TRUE(rec.begins[0].trigger);
}

TEST(PhysicsWorld, RemovedOrDisabledZoneReportsNothingWithTheBusInside) {
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "removed" : "disabled");
    PhysicsWorld w;
    AddRoad(w);
    Vehicle bus(w, CityBus(), {0, 0, 0}, {}, kBusId);
    BodyId zone = AddZone(w, -2, 2, kZoneId);  // the bus stands in it from the start
    if (remove)
      w.RemoveBody(zone);
    else
      w.SetEnabled(zone, false);
    Recorder rec{w};
    rec.Step(60);
    EXPECT_EQ(rec.CountWith(kZoneId), 0);
    if (!remove) {  // enabled again, it comes back and the bus is found inside once more
      w.SetEnabled(zone, true);
      rec.Step(60);
      EXPECT_EQ(rec.CountWith(kZoneId), 1);
    } else {
      EXPECT_FALSE(w.Contains(zone));
    }
  }
}

TEST(PhysicsWorld, BodyRemovedWhileBeginsAreDeliveredIsNotReported) {
  PhysicsWorld w;
  AddRoad(w);
  Vehicle bus(w, CityBus(), {0, 0, 0}, {}, kBusId);
  BodyId first = AddZone(w, -2, 0, 70);
  BodyId second = AddZone(w, 0, 2, 71);
  w.Step();  // the bus begins in both zones in this one step
  std::optional<ContactBegin> c = w.NextBegin();
  ASSERT_TRUE(c);
  EXPECT_EQ(c->userB, 70u);  // the bus was made before both zones
  w.RemoveBody(second);      // a hook removes the other zone before its begin is delivered
  EXPECT_FALSE(w.NextBegin());
  EXPECT_TRUE(w.TakeBegins().empty());
  EXPECT_TRUE(w.Contains(first));
}

TEST(PhysicsWorld, KinematicStoneMadeDynamicFallsOntoTheRoad) {
  PhysicsWorld w;
  AddRoad(w);
  BodySettings stone = BoxSettings({0, 3, 0}, {0.5f, 0.5f, 0.5f}, 80, 200);
  stone.kinematic = true;
  BodyId id = w.AddBody(stone);
  Recorder rec{w};
  rec.Step(60);
  EXPECT_EQ(w.GetPose(id).position.y, 3.0f);  // kinematic: gravity does not move it
  w.SetKinematic(id, false);
  rec.Step(120);
  EXPECT_NEAR(w.GetPose(id).position.y, 0.5f, 0.02f);
  EXPECT_EQ(rec.CountWith(80), 1);
  EXPECT_EQ(rec.begins.at(0).userA, kRoadId);
}

// Poses are the body origin's wherever its weight sits; the weight decides how it falls: a post
// set down leaning falls over when its weight is high, and rights itself when it is at its foot.
TEST(PhysicsWorld, CentreOfMassTurnsTheBodyAndPosesStayTheOrigins) {
  const Quat lean = Quat::AxisAngle({0, 0, 1}, 0.35f);
  auto standAfter = [&](float weightAt) {
    PhysicsWorld w;
    AddRoad(w);
    BodySettings post = BoxSettings({}, {0.15f, 0.5f, 0.15f}, 80, 5);
    post.shapes[0].center = {0, 0.5f, 0};  // the post stands on its origin
    post.centerOfMass = {0, weightAt, 0};
    post.position = {1, 0.02f, 2};
    post.rotation = lean;
    BodyId id = w.AddBody(post);
    BodyPose p = w.GetPose(id);
    EXPECT_NEAR(Distance(p.position, post.position), 0, 1e-5f);
    EXPECT_NEAR(Distance(p.rotation.Rotate({0, 1, 0}), lean.Rotate({0, 1, 0})), 0, 1e-5f);
    for (int i = 0; i < 180; ++i) w.Step();
    return w.GetPose(id).rotation.Rotate({0, 1, 0}).y;  // 1 upright, 0 lying
  };
  EXPECT_LT(standAfter(0.6f), 0.2f) << "top-heavy: falls";
  EXPECT_GT(standAfter(0.0f), 0.99f) << "weight at its foot: stands up again";
}

TEST(PhysicsWorld, MovedKinematicBodyCarriesWhatItPushes) {
  PhysicsWorld w;
  AddRoad(w);
  BodySettings paddle = BoxSettings({-2, 0.5f, 0}, {0.5f, 0.5f, 2}, 40, 500);
  paddle.kinematic = true;
  BodyId id = w.AddBody(paddle);
  BodyId crate = AddBox(w, {0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, 41, 50);
  for (int i = 1; i <= 90; ++i) {
    w.MoveKinematic(id, {-2 + 2.0f * float(i) / 60, 0.5f, 0}, {});  // 2 m/s along +X
    w.Step();
  }
  EXPECT_NEAR(w.LinearVelocity(id).x, 2, 1e-3);
  EXPECT_NEAR(w.LinearVelocity(crate).x, 2, 0.2);
  EXPECT_NEAR(w.GetPose(id).position.x, 1, 1e-4);
}

TEST(PhysicsWorld, ContactsNameTheColliderOfACompoundThatTouched) {
  PhysicsWorld w;
  AddRoad(w);
  BodySettings rack;  // one static body of two colliders, each of its own object
  rack.shapes = {
      ShapeSettings{.halfExtents = {1, 0.25f, 1}, .center = {-3, 0.25f, 0}, .userId = 31},
      ShapeSettings{.halfExtents = {1, 0.25f, 1}, .center = {3, 0.25f, 0}, .userId = 32}};
  rack.userId = 30;
  w.AddBody(rack);
  AddBox(w, {3, 2, 0}, {0.3f, 0.3f, 0.3f}, 33, 20);  // lands on the right-hand collider
  Recorder rec{w};
  rec.Step(90);
  ASSERT_EQ(rec.CountWith(33), 1);
  const ContactBegin& c = rec.begins[0];
  EXPECT_EQ(c.userA, 30u);
  EXPECT_EQ(c.colliderA, 32u);
  EXPECT_EQ(c.colliderB, 33u);  // no collider id of its own: the body's
}

TEST(PhysicsWorld, StaleIdsAreIgnored) {
  PhysicsWorld w;
  BodyId old = AddBox(w, {1, 2, 3}, {1, 1, 1}, 5, 10);
  w.RemoveBody(old);
  BodyId reused = AddBox(w, {4, 5, 6}, {1, 1, 1}, 6, 10);
  EXPECT_EQ(reused.index, old.index);  // the slot is reused under a new generation
  EXPECT_FALSE(w.Contains(old));
  EXPECT_FALSE(w.Contains(BodyId{}));
  w.SetPose(old, {9, 9, 9}, {});
  w.SetKinematic(old, true);
  w.RemoveBody(old);
  EXPECT_EQ(w.BodyCount(), 1u);
  EXPECT_EQ(w.GetPose(reused).position, (Vec3{4, 5, 6}));
  EXPECT_FALSE(w.IsKinematic(reused));
  EXPECT_EQ(w.UserId(old), 0u);
  EXPECT_EQ(w.UserId(reused), 6u);
}

TEST(PhysicsWorld, RaycastHitsSolidsOnlyAndCanSkipABody) {
  PhysicsWorld w;
  AddRoad(w);
  BodyId near = AddBox(w, {0, 1, 5}, {1, 1, 1}, 90);
  AddBox(w, {0, 1, 10}, {1, 1, 1}, 91);
  BodySettings zone = BoxSettings({0, 1, 2}, {1, 1, 1}, 92);
  zone.trigger = true;
  w.AddBody(zone);
  std::optional<RayHit> hit = w.Raycast({0, 1, 0}, {0, 1, 20});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->userId, 90u);
  EXPECT_EQ(hit->body, near);
  EXPECT_NEAR(hit->point.z, 4, 1e-3);
  EXPECT_NEAR(hit->normal.z, -1, 1e-3);
  EXPECT_EQ(w.Raycast({0, 1, 0}, {0, 1, 20}, near)->userId, 91u);
  EXPECT_EQ(w.Raycast({0, 5, 0}, {0, -5, 0})->userId, kRoadId);
  EXPECT_FALSE(w.Raycast({0, 5, 0}, {0, 5, 20}));
}

TEST(PhysicsWorld, ShapesOfEveryKindMakeBodies) {
  ShapeSettings mesh;
  mesh.kind = ShapeKind::Mesh;
  mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 1, 0}};
  mesh.indices = {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3};
  ShapeSettings sphere{.kind = ShapeKind::Sphere, .radius = 0.5f};
  ShapeSettings capsule{.kind = ShapeKind::Capsule, .radius = 0.3f, .height = 1};
  ShapeSettings cylinder{.kind = ShapeKind::Cylinder, .halfExtents = {0.3f, 0.5f, 0.3f}};
  ShapeSettings offsetBox{.halfExtents = {1, 0.2f, 1}, .center = {0, 1, 0}};
  PhysicsWorld w;
  AddRoad(w);
  std::vector<BodyId> dynamic;
  float x = 0;
  for (const std::vector<ShapeSettings>& shapes : std::vector<std::vector<ShapeSettings>>{
           {mesh}, {sphere}, {capsule}, {cylinder}, {offsetBox}, {cylinder, offsetBox}}) {
    BodySettings s{.shapes = shapes, .mass = 50, .position = {x += 4, 3, 0}};
    dynamic.push_back(w.AddBody(s));
    s.mass = 0;  // and the same as static scenery
    s.position.z = 10;
    EXPECT_TRUE(w.AddBody(s).IsSet());
  }
  for (int i = 0; i < 300; ++i) w.Step();
  for (BodyId id : dynamic) {
    ASSERT_TRUE(id.IsSet());
    EXPECT_GT(w.GetPose(id).position.y, -1.0f);  // came to rest on the road, not through it
    EXPECT_LT(Length(w.LinearVelocity(id)), 0.05f);
  }
}

TEST(PhysicsWorld, InvalidSettingsAreRefusedWithAReason) {
  auto with = [](auto change) {
    BodySettings s;
    change(s);
    return s;
  };
  const std::vector<std::pair<BodySettings, std::string>> cases = {
      {with([](BodySettings& s) { s.shapes.clear(); }), "at least one shape"},
      {with([](BodySettings& s) { s.mass = -1; }), "mass"},
      {with([](BodySettings& s) {
         s.rotation = {0, 0, 0, 0};
       }),
       "rotation"},
      {with([](BodySettings& s) { s.shapes[0].halfExtents.y = 0; }), "shape 0: box"},
      {with([](BodySettings& s) {
         s.shapes[0].kind = ShapeKind::Plane;
         s.mass = 5;
       }),
       "static solid"},
      {with([](BodySettings& s) {
         s.shapes[0].kind = ShapeKind::Mesh;
         s.shapes[0].vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
         s.shapes[0].indices = {0, 1, 3};
       }),
       "index 3 is out of range"},
  };
  PhysicsWorld w;
  for (const auto& [settings, reason] : cases) {
    std::string error = PhysicsWorld::Validate(settings);
    EXPECT_NE(error.find(reason), std::string::npos) << error;
    EXPECT_FALSE(w.AddBody(settings).IsSet());
  }
  EXPECT_EQ(w.BodyCount(), 0u);
}

}  // namespace
}  // namespace bp
