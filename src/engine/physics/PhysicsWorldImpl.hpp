// Inside of the physics world, shared by PhysicsWorld.cpp and Vehicle.cpp only: the one place
// besides those two files that sees Bullet.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/SlotPool.hpp"
#include "engine/physics/PhysicsWorld.hpp"

namespace bp {

// Collision groups. Wheel rays and camera rays are groups of their own, so trigger zones (which
// take only dynamic bodies and chassis) never catch a wheel ray and hide the road beneath it.
namespace group {
constexpr int kDynamic = 1 << 0;
constexpr int kStatic = 1 << 1;
constexpr int kKinematic = 1 << 2;
constexpr int kChassis = 1 << 3;
constexpr int kTrigger = 1 << 4;
constexpr int kQueryRay = 1 << 5;
constexpr int kWheelRay = 1 << 6;
}  // namespace group

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline Quat FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}

// Something that lives on a world and must be told when the world goes first.
struct WorldClient {
  virtual void OnWorldGone() = 0;
  virtual ~WorldClient() = default;
};

struct PhysicsWorld::Impl {
  static constexpr uint32_t kNoSlot = UINT32_MAX;
  // A touching pair, keyed by creation serials so that sorting gives creation order.
  struct Pair {
    uint64_t serialA = 0, serialB = 0;
    uint32_t slotA = 0, slotB = 0;
    uint32_t shapeA = 0, shapeB = 0;  // which shape of each body touched
    bool pressing = false;  // some point at distance <= 0, not just within the contact margin
    uint64_t seen = 0;      // last step a manifold of the pair had points
    float impulse = 0;      // N s the solver pushed the pair apart with in this step
    btVector3 point{0, 0, 0};  // world point of the touch
    bool operator<(const Pair& o) const {
      return serialA != o.serialA ? serialA < o.serialA : serialB < o.serialB;
    }
    bool operator==(const Pair& o) const { return serialA == o.serialA && serialB == o.serialB; }
  };

  struct Slot {
    uint64_t serial = 0;  // creation order, never reused
    uint64_t userId = 0;
    std::unique_ptr<btCollisionObject> object;  // a btRigidBody, or a btGhostObject for triggers
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  // children first, compound last
    std::vector<std::unique_ptr<btTriangleMesh>> meshes;
    std::vector<uint64_t> shapeUsers;  // userId of each shape of the settings
    bool compound = false;             // contact points then name the child shape
    bool trigger = false;
    bool kinematic = false;
    bool chassis = false;  // owned by a Vehicle
    bool enabled = true;
    float mass = 0;
    btTransform com = btTransform::getIdentity();  // the centre of mass in body space
    btVector3 inertia{0, 0, 0};
    btActionInterface* action = nullptr;  // the vehicle's step, while enabled
    // A second body joined to this one (an articulated vehicle's rear section): it enters and
    // leaves the world, and turns kinematic, with this one.
    uint32_t linked = kNoSlot;
    btTypedConstraint* joint = nullptr;
    btRigidBody* Body() const { return btRigidBody::upcast(object.get()); }
  };

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  SlotPool<Slot, BodyId> slots;
  uint64_t nextSerial = 1;
  uint64_t steps = 0;

  std::vector<Pair> touching;  // pairs touching after the last step, sorted
  std::vector<Pair> current;   // scratch: pairs with points in the step being finished
  std::vector<Pair> next;      // scratch: the touching pairs after it
  std::vector<ContactBegin> begins;
  std::size_t nextBegin = 0;
  std::vector<WorldClient*> clients;

  Impl();
  ~Impl();

  Slot* Find(BodyId id);
  const Slot* Find(BodyId id) const;
  BodyId IdOf(uint32_t index) const { return slots.HandleAt(index); }
  BodyId Add(const BodySettings& s, bool chassis);
  void Remove(BodyId id);
  void Insert(Slot& slot);    // puts the object into the Bullet world with its groups
  void Withdraw(Slot& slot);  // takes it out (and its vehicle step)
  void ForgetContacts(uint32_t index);
  void SetKinematic(Slot& slot, bool on);
  void Link(BodyId main, BodyId second, btTypedConstraint* joint);  // both in the world
  void Unlink(BodyId main);  // the joint leaves the world; the bodies stay as they are
  void FindBegins();
};

}  // namespace bp
