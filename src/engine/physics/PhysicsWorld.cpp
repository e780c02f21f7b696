/*
 * Wraps one Bullet world behind ids: settings are checked, turned into shapes and a rigid body or
 * ghost object held in a slot, and later calls find that slot by id. A body sits in Bullet's world
 * while its slot is enabled, and Insert and Withdraw move it in and out together with its action,
 * joint and joined body. Each step advances the world once, then compares the touching pairs with
 * those of earlier steps to list the contacts that began. That list is replaced by the next step,
 * so it has to be read between steps. Poses given and returned use the caller's origin, while
 * Bullet works from the centre of mass.
 */
#include "engine/physics/PhysicsWorld.hpp"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.hpp"

namespace bp {

namespace {

// With Bullet's default filter two objects meet when each one's mask holds the other's group, so a
// bit dropped from one side is enough to part them.
constexpr int kMaskDynamic = group::kDynamic | group::kStatic | group::kKinematic |
                             group::kChassis | group::kTrigger | group::kQueryRay |
                             group::kWheelRay;
// Static and kinematic bodies leave out both of their own groups, so scenery makes no pairs with
// scenery.
constexpr int kMaskStatic = group::kDynamic | group::kChassis | group::kQueryRay | group::kWheelRay;
constexpr int kMaskKinematic = kMaskStatic;
// No kWheelRay here: a wheel ray starts at a chassis and would otherwise hit the vehicle it
// belongs to.
constexpr int kMaskChassis = group::kDynamic | group::kStatic | group::kKinematic |
                             group::kChassis | group::kTrigger | group::kQueryRay;
// No ray group is listed, so rays pass through triggers.
constexpr int kMaskTrigger = group::kDynamic | group::kChassis;
constexpr int kMaskQueryRay =
    group::kDynamic | group::kStatic | group::kKinematic | group::kChassis;

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// The limit applies to the squared length, so a length under about 0.0001 is refused. Other
// lengths pass, because MakeShape and MakeTransform normalize before use.
bool Usable(Quat q) {
  float l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::isfinite(l) && l > 1e-8f;
}
// The finite test is needed for infinity, which would pass the comparison with 0.
bool Positive(float f) {
  return std::isfinite(f) && f > 0;
}
bool Positive(Vec3 v) {
  return Positive(v.x) && Positive(v.y) && Positive(v.z);
}
// The comparison is exact: even a tiny offset counts as one and is built into the shape.
bool IsIdentity(const ShapeSettings& s) {
  return s.center == Vec3{} && s.rotation == Quat{};
}

// Returns the first problem found, or an empty string for a usable shape. MakeShape relies on
// these checks and repeats none of them.
std::string ShapeError(const ShapeSettings& s, const BodySettings& body) {
  if (!Finite(s.center)) return "center is not a finite position";
  if (!Usable(s.rotation)) return "rotation is not a usable quaternion";
  switch (s.kind) {
    case ShapeKind::Box:
      return Positive(s.halfExtents) ? "" : "box half extents must be above 0";
    case ShapeKind::Sphere:
      return Positive(s.radius) ? "" : "sphere radius must be above 0";
    case ShapeKind::Capsule:
      if (!Positive(s.radius)) return "capsule radius must be above 0";
      // The height is the distance between the centres of the two round ends, so 0 is allowed and
      // gives a ball. Radius 0.5 and height 1 make a capsule 2 tall.
      return std::isfinite(s.height) && s.height >= 0 ? "" : "capsule height must be 0 or more";
    case ShapeKind::Cylinder:
      return Positive(s.halfExtents) ? "" : "cylinder half extents must be above 0";
    case ShapeKind::Plane:
      // Bullet's plane is endless and meant for bodies that don't move, so it can't be a part of a
      // compound or carry mass.
      if (body.shapes.size() != 1) return "a plane must be its body's only shape";
      if (body.mass != 0 || body.kinematic || body.trigger)
        return "a plane must be a static solid (mass 0, not kinematic, not a trigger)";
      return Finite(s.normal) && Length(s.normal) > 1e-6f ? "" : "plane normal must not be zero";
    case ShapeKind::Mesh: {
      if (s.vertices.size() < 3) return "mesh needs at least 3 vertices";
      if (s.indices.empty() || s.indices.size() % 3 != 0)
        return "mesh indices must be a non-empty multiple of 3";
      // MakeShape reads the vertices through these indices without a bounds check, so one bad
      // index would read outside the array.
      for (uint32_t i : s.indices)
        if (i >= s.vertices.size()) return "mesh index " + std::to_string(i) + " is out of range";
      for (Vec3 v : s.vertices)
        if (!Finite(v)) return "mesh has a vertex that is not finite";
      return "";
    }
  }
  return "unknown shape kind";
}

// Builds one shape. With `placed`, the shape's own offset is built into its geometry (a box
// becomes a hull of its corners, a sphere a one-sphere multi-sphere, a mesh moves its vertices),
// which keeps an off-centre collider out of a compound: Bullet drops a compound's child contacts
// whenever the child's exact bounds stop overlapping, so flush contacts would keep restarting.
// Returns null if the kind cannot be placed (capsule, cylinder). Meshes become a triangle mesh on
// bodies without mass, a hull otherwise.
btCollisionShape* MakeShape(const ShapeSettings& s, bool hasMass, PhysicsWorld::Impl::Slot& slot,
                            bool placed) {
  // Rotates first, then shifts. With centre (3, 0, 0) and half a turn about y, the point (1, 0, 0)
  // goes to (-1, 0, 0) and ends at (2, 0, 0).
  auto at = [&](Vec3 p) {
    return placed ? ToBt(s.center + Normalize(s.rotation).Rotate(p)) : ToBt(p);
  };
  std::unique_ptr<btCollisionShape> shape;
  switch (s.kind) {
    case ShapeKind::Box:
      if (placed) {
        Vec3 h = s.halfExtents;
        // Bullet adds the margin around a hull, so the corners move in by the same amount and the
        // outer size stays right. Half extents (0.5, 0.1, 1) give a margin of 0.02 and corners at
        // (0.48, 0.08, 0.98); the fifth of the smallest side keeps thin boxes from being used up
        // by it.
        float margin = std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z}));
        Vec3 in = h - Vec3{margin, margin, margin};
        auto hull = std::make_unique<btConvexHullShape>();
        // The three low bits of i choose the signs of x, y and z: 5 is binary 101, so +x, -y, +z.
        // Passing false puts off the bounds until all eight corners are in.
        for (int i = 0; i < 8; ++i)
          hull->addPoint(at({i & 1 ? in.x : -in.x, i & 2 ? in.y : -in.y, i & 4 ? in.z : -in.z}),
                         false);
        hull->recalcLocalAabb();
        hull->setMargin(margin);
        shape = std::move(hull);
      } else {
        shape = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
      }
      break;
    case ShapeKind::Sphere:
      if (placed) {
        // The multi-sphere copies the centre and radius, so pointers to these locals are enough.
        btVector3 centre = at({});
        btScalar radius = s.radius;
        shape = std::make_unique<btMultiSphereShape>(&centre, &radius, 1);
      } else {
        shape = std::make_unique<btSphereShape>(s.radius);
      }
      break;
    case ShapeKind::Capsule:
      // Null makes Add fall back to a compound with this shape as its child.
      if (placed) return nullptr;
      shape = std::make_unique<btCapsuleShape>(s.radius, s.height);
      break;
    case ShapeKind::Cylinder:
      if (placed) return nullptr;
      shape = std::make_unique<btCylinderShape>(ToBt(s.halfExtents));
      break;
    case ShapeKind::Plane: {
      // Bullet stores a plane as a unit normal and its distance along it from the origin. Normal
      // (0, 2, 0) and centre (0, 3, 0) become (0, 1, 0) and 3, the plane y = 3. The offset is thus
      // handled with or without `placed`, and the shape's rotation plays no part.
      Vec3 n = Normalize(s.normal);
      shape = std::make_unique<btStaticPlaneShape>(ToBt(n), Dot(n, s.center));
      break;
    }
    case ShapeKind::Mesh:
      // Bullet's triangle mesh is for bodies that aren't simulated as moving. The hull closes any
      // hollows, and a kinematic body with mass gets it too, so it can be made dynamic later with
      // the same shape.
      if (hasMass) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 v : s.vertices) hull->addPoint(at(v), false);
        hull->recalcLocalAabb();
        shape = std::move(hull);
      } else {
        auto mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i + 2 < s.indices.size(); i += 3)
          mesh->addTriangle(at(s.vertices[s.indices[i]]), at(s.vertices[s.indices[i + 1]]),
                            at(s.vertices[s.indices[i + 2]]));
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        // The shape just made points into this triangle data and doesn't own it, so the slot keeps
        // both.
        slot.meshes.push_back(std::move(mesh));
      }
      break;
  }
  // The slot owns the shape; the returned pointer is good for as long as the slot holds it.
  slot.shapes.push_back(std::move(shape));
  return slot.shapes.back().get();
}

btTransform MakeTransform(Vec3 position, Quat rotation) {
  return btTransform(ToBt(Normalize(rotation)), ToBt(position));
}

}  // namespace

// ---- Impl ------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  world.setGravity(btVector3(0, -9.81f, 0));
  // Static bodies never move by themselves; recomputing their bounds each step is wasted work.
  world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
  // Clients hear of the end first, while the world and the slots are still there to be used.
  for (WorldClient* c : clients) c->OnWorldGone();
  slots.ForEach([this](BodyId, Slot& s) {
    if (s.enabled) Withdraw(s);
  });
}

PhysicsWorld::Impl::Slot* PhysicsWorld::Impl::Find(BodyId id) {
  return slots.Get(id);
}

const PhysicsWorld::Impl::Slot* PhysicsWorld::Impl::Find(BodyId id) const {
  return const_cast<Impl*>(this)->Find(id);
}

// Fills a slot, builds the shapes and the Bullet object, and puts it in the world. It doesn't
// check the settings itself: AddBody does so before calling. A trigger setting wins over mass and
// kinematic, which are then ignored.
BodyId PhysicsWorld::Impl::Add(const BodySettings& s, bool chassis) {
  BodyId id = slots.Add(Slot{});
  uint32_t index = id.index;
  Slot& slot = slots[index];
  // Slot indices can be used again, serials count on; FindBegins also orders the two sides of a
  // pair by them.
  slot.serial = nextSerial++;
  slot.userId = s.userId;
  slot.trigger = s.trigger;
  slot.kinematic = s.kinematic && !s.trigger;
  slot.chassis = chassis;
  slot.enabled = true;
  slot.mass = s.trigger ? 0 : s.mass;
  slot.action = nullptr;
  slot.linked = kNoSlot;
  slot.joint = nullptr;
  slot.shapeUsers.clear();
  // One entry per shape, in the same order, so a compound's child index finds its user id. Shape
  // ids 0 and 7 on a body with user id 3 give 3 and 7.
  for (const ShapeSettings& shape : s.shapes)
    slot.shapeUsers.push_back(shape.userId ? shape.userId : s.userId);

  bool hasMass = slot.mass > 0;
  btCollisionShape* root = nullptr;
  slot.compound = false;
  // Bullet's body origin is its centre of mass: the shapes move the other way in body space.
  slot.com = MakeTransform(s.centerOfMass, Quat{});
  if (s.shapes.size() == 1) {
    ShapeSettings only = s.shapes[0];
    // With the centre of mass at (0, -0.5, 0), a shape centred on the body's origin sits at (0,
    // 0.5, 0) for Bullet. The identity test comes after this shift, so such a shape counts as
    // placed.
    only.center = only.center - s.centerOfMass;
    bool plain = IsIdentity(only) || only.kind == ShapeKind::Plane;
    root = MakeShape(only, hasMass, slot, !plain);
  }
  // Reached with several shapes, or with a single capsule or cylinder that is off centre. The
  // children start again from the unshifted settings, and the inverse of com applies the shift
  // here.
  if (!root) {
    auto compound = std::make_unique<btCompoundShape>();
    for (const ShapeSettings& child : s.shapes)
      compound->addChildShape(slot.com.inverse() * MakeTransform(child.center, child.rotation),
                              MakeShape(child, hasMass, slot, false));
    slot.shapes.push_back(std::move(compound));
    root = slot.shapes.back().get();
    slot.compound = true;
  }

  btTransform pose = MakeTransform(s.position, s.rotation) * slot.com;
  if (slot.trigger) {
    // A ghost object with no contact response lets bodies pass through while its contacts still
    // show up in FindBegins.
    auto ghost = std::make_unique<btGhostObject>();
    ghost->setCollisionShape(root);
    ghost->setWorldTransform(pose);
    ghost->setCollisionFlags(ghost->getCollisionFlags() |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    ghost->forceActivationState(DISABLE_DEACTIVATION);
    slot.object = std::move(ghost);
  } else {
    slot.inertia = btVector3(0, 0, 0);
    // Worked out for a kinematic body as well, although Bullet is given mass 0 for it below:
    // SetKinematic needs the stored inertia to make it dynamic again.
    if (hasMass) root->calculateLocalInertia(slot.mass, slot.inertia);
    bool dynamic = hasMass && !slot.kinematic;
    // There is no motion state (the null), so the body's world transform is the one place its pose
    // is kept and is read and written directly.
    btRigidBody::btRigidBodyConstructionInfo info(dynamic ? slot.mass : 0, nullptr, root,
                                                  dynamic ? slot.inertia : btVector3(0, 0, 0));
    info.m_startWorldTransform = pose;
    info.m_friction = s.friction;
    info.m_restitution = s.restitution;
    auto body = std::make_unique<btRigidBody>(info);
    // Mass 0 made Bullet mark the body as static. The kinematic flag has to replace that mark for
    // its movement to push others.
    if (slot.kinematic) {
      body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
      body->forceActivationState(DISABLE_DEACTIVATION);
    }
    if (chassis) body->forceActivationState(DISABLE_DEACTIVATION);
    slot.object = std::move(body);
  }
  // The way back from a Bullet object to its slot, read by FindBegins and Raycast; it is set
  // before the world can report the object.
  slot.object->setUserIndex(int(index));
  Insert(slot);
  return id;
}

// An unknown id does nothing. The contacts are dropped before the slot is given up, so none is
// left naming an index that a new body may take.
void PhysicsWorld::Impl::Remove(BodyId id) {
  Slot* s = Find(id);
  if (!s) return;
  if (s->enabled) Withdraw(*s);
  ForgetContacts(id.index);
  Slot gone = slots.Take(id);
  gone.object.reset();  // the body before the shapes it points at
}

// Expects a body that is not in the world. It leaves the slot's own enabled flag to the caller but
// sets that of the joined body it brings along.
void PhysicsWorld::Impl::Insert(Slot& slot) {
  if (slot.trigger) {
    world.addCollisionObject(slot.object.get(), group::kTrigger, kMaskTrigger);
    return;
  }
  int g, mask;
  // Tested before kinematic, so a chassis switched to kinematic keeps its group and wheel rays
  // still pass through it.
  if (slot.chassis) {
    g = group::kChassis, mask = kMaskChassis;
  } else if (slot.kinematic) {
    g = group::kKinematic, mask = kMaskKinematic;
  } else if (slot.mass > 0) {
    g = group::kDynamic, mask = kMaskDynamic;
  } else {
    g = group::kStatic, mask = kMaskStatic;
  }
  world.addRigidBody(slot.Body(), g, mask);
  if (slot.action) world.addAction(slot.action);
  // The joined body goes in before the constraint, which needs both of its bodies in the world.
  if (slot.linked != kNoSlot) {
    Slot& second = slots[slot.linked];
    if (!second.enabled) {
      second.enabled = true;
      Insert(second);
    }
    world.addConstraint(slot.joint, true);  // the joined bodies never collide
  }
}

// Undoes Insert from the other end: the joint, the joined body, the action, then the body. The
// contacts of the body itself are left to the caller: Remove and SetEnabled forget them, while
// SetKinematic keeps them so that a lasting touch isn't reported as new.
void PhysicsWorld::Impl::Withdraw(Slot& slot) {
  if (slot.linked != kNoSlot) {
    world.removeConstraint(slot.joint);
    Slot& second = slots[slot.linked];
    if (second.enabled) {
      second.enabled = false;
      Withdraw(second);
      ForgetContacts(slot.linked);
    }
  }
  if (slot.action) world.removeAction(slot.action);
  if (slot.trigger)
    world.removeCollisionObject(slot.object.get());
  else
    world.removeRigidBody(slot.Body());
}

// Ties the second body's presence in the world to the main one's. Does nothing if an id is unknown
// or the main body already has a link. The joint is kept as a plain pointer and not owned, so it
// must live until Unlink. For a disabled main body it waits for Insert.
void PhysicsWorld::Impl::Link(BodyId main, BodyId second, btTypedConstraint* joint) {
  Slot* a = Find(main);
  Slot* b = Find(second);
  if (!a || !b || a->linked != kNoSlot) return;
  a->linked = second.index;
  a->joint = joint;
  if (a->enabled) world.addConstraint(joint, true);
}

// Takes the joint out but leaves both bodies where they are.
void PhysicsWorld::Impl::Unlink(BodyId main) {
  Slot* a = Find(main);
  if (!a || a->linked == kNoSlot) return;
  if (a->enabled) world.removeConstraint(a->joint);
  a->linked = kNoSlot;
  a->joint = nullptr;
}

// Drops the body's lasting pairs and its begins that are still to be delivered. Entries before
// nextBegin stay, so that index remains right: with nextBegin at 2 and five entries, only entries
// 2 to 4 can go.
void PhysicsWorld::Impl::ForgetContacts(uint32_t index) {
  auto involves = [index](uint32_t a, uint32_t b) { return a == index || b == index; };
  std::erase_if(touching, [&](const Pair& p) { return involves(p.slotA, p.slotB); });
  auto first = begins.begin() + std::ptrdiff_t(nextBegin);
  begins.erase(
      std::remove_if(first, begins.end(),
                     [&](const ContactBegin& c) { return involves(c.a.index, c.b.index); }),
      begins.end());
}

// Does nothing for a trigger, which has no rigid body, or when the state is already right. The
// body leaves the world for the change because its collision group and Bullet's own lists are
// settled on insertion.
void PhysicsWorld::Impl::SetKinematic(Slot& slot, bool on) {
  btRigidBody* body = slot.Body();
  if (!body || slot.kinematic == on) return;
  bool enabled = slot.enabled;
  if (enabled) Withdraw(slot);
  // The joined body is out of the world now too, and comes back with this one.
  if (slot.linked != kNoSlot) SetKinematic(slots[slot.linked], on);
  slot.kinematic = on;
  body->setLinearVelocity(btVector3(0, 0, 0));
  body->setAngularVelocity(btVector3(0, 0, 0));
  body->clearForces();
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (on) {
    // Mass 0 makes Bullet set the static flag, so the flags are written after it to leave just the
    // kinematic one.
    body->setMassProps(0, btVector3(0, 0, 0));
    body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    // Here the flags come first: setMassProps then marks the body static again if its own mass is
    // 0.
    body->setCollisionFlags(flags);
    body->setMassProps(slot.mass, slot.mass > 0 ? slot.inertia : btVector3(0, 0, 0));
    // A body that returns to the simulation starts awake with its sleep timer at 0, so it can fall
    // before it may rest.
    body->forceActivationState(slot.chassis ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body->setDeactivationTime(0);
  }
  body->updateInertiaTensor();
  // Bullet takes a kinematic body's velocity from the distance between this transform and the
  // current one. Making them equal keeps an old difference from turning into a push.
  body->setInterpolationWorldTransform(body->getWorldTransform());
  body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  if (enabled) Insert(slot);
}

// A pair begins when one of its points reaches distance <= 0. It goes on while its manifolds
// keep any point (within Bullet's contact margin) and through short gaps of kGraceSteps: a bus
// pushing against a wall jitters across 0, and a compound's child manifold is dropped and made
// again when two faces sit exactly flush. Neither is a new contact.
void PhysicsWorld::Impl::FindBegins() {
  // A pair last seen at step 10 is kept through 11 and 12. Points at step 13 still continue it;
  // without them it is dropped there, and a touch at 14 begins anew.
  constexpr uint64_t kGraceSteps = 3;
  current.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    // Bullet keeps a manifold while the bounds overlap, even when it holds no point.
    if (m->getNumContacts() == 0) continue;
    int ia = m->getBody0()->getUserIndex(), ib = m->getBody1()->getUserIndex();
    // Objects that were not given a slot index have Bullet's default of -1.
    if (ia < 0 || ib < 0 || ia == ib) continue;
    int touch = 0;  // the first pressing point, else the first point
    while (touch < m->getNumContacts() && m->getContactPoint(touch).getDistance() > 0) ++touch;
    bool pressing = touch < m->getNumContacts();
    const btManifoldPoint& point = m->getContactPoint(pressing ? touch : 0);
    float impulse = 0;
    for (int k = 0; k < m->getNumContacts(); ++k) impulse += m->getContactPoint(k).getAppliedImpulse();
    // The point's index is a child number just for a compound. For a triangle mesh it is a
    // triangle, so a single shape uses entry 0.
    auto shapeOf = [&](int slot, int index) {
      const Slot& s = slots[slot];
      return s.compound && index >= 0 && std::size_t(index) < s.shapeUsers.size() ? index : 0;
    };
    Pair p{.serialA = slots[ia].serial,
           .serialB = slots[ib].serial,
           .slotA = uint32_t(ia),
           .slotB = uint32_t(ib),
           .shapeA = uint32_t(shapeOf(ia, point.m_index0)),
           .shapeB = uint32_t(shapeOf(ib, point.m_index1)),
           .pressing = pressing,
           .seen = steps,
           .impulse = impulse,
           .point = point.getPositionWorldOnA()};
    // Bullet may name the two bodies in either order. Putting the lower serial first, with slot
    // and shape swapped along, gives a pair one form: serials 9 and 4 become 4 and 9.
    if (p.serialB < p.serialA) {
      std::swap(p.serialA, p.serialB);
      std::swap(p.slotA, p.slotB);
      std::swap(p.shapeA, p.shapeB);
    }
    current.push_back(p);
  }
  // Sorting puts a pair's manifolds side by side and lets the list be merged with `touching`,
  // which is in the same order, in one pass.
  std::sort(current.begin(), current.end());

  // Begins of the step before that nobody took are lost here.
  begins.clear();
  nextBegin = 0;
  next.clear();
  auto old = touching.begin();
  // With A and C touching before and B and C found now, A is kept or dropped by its age, B begins
  // and C goes on.
  for (std::size_t i = 0; i < current.size(); ++i) {
    Pair p = current[i];
    float impulse = p.impulse;  // a compound touches through several manifolds: all of them
    for (; i + 1 < current.size() && current[i + 1] == p; ++i) {
      impulse += current[i + 1].impulse;
      // A pressing manifold replaces one that is merely near, so the shapes and the point reported
      // are those that really touch.
      if (!p.pressing && current[i + 1].pressing) p = current[i + 1];
    }
    p.impulse = impulse;
    for (; old != touching.end() && *old < p; ++old)  // pairs without points this step
      if (steps - old->seen < kGraceSteps) next.push_back(*old);
    bool goesOn = old != touching.end() && *old == p;
    if (goesOn) ++old;
    // Left out of `touching` as well, so the pair can still begin once it presses. An old pair
    // goes on even when it is only near.
    if (!goesOn && !p.pressing) continue;  // only near: not a contact yet
    // Stores the pair with the current step in `seen`, which starts its grace again.
    next.push_back(p);
    if (goesOn) continue;
    const Slot& a = slots[p.slotA];
    const Slot& b = slots[p.slotB];
    begins.push_back({IdOf(p.slotA), IdOf(p.slotB), a.userId, b.userId, a.shapeUsers[p.shapeA],
                      b.shapeUsers[p.shapeB], a.trigger || b.trigger, p.impulse,
                      Vec3{p.point.x(), p.point.y(), p.point.z()}});
  }
  for (; old != touching.end(); ++old)
    if (steps - old->seen < kGraceSteps) next.push_back(*old);
  // `next` was filled in sorted order, as the merge of the next step needs; the swap also keeps
  // both buffers for use again.
  touching.swap(next);
}

// ---- PhysicsWorld ----------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is a complete type, as its unique_ptr needs.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step() {
  // No sub-stepping: exactly one step of kStep, so runs repeat bit for bit.
  impl_->world.stepSimulation(kStep, 0, kStep);
  // Counted before FindBegins, which stamps the pairs with this number.
  ++impl_->steps;
  impl_->FindBegins();
}

uint64_t PhysicsWorld::StepCount() const {
  return impl_->steps;
}

void PhysicsWorld::SetGravity(Vec3 g) {
  impl_->world.setGravity(ToBt(g));
  // Bullet passes new gravity on just to active bodies in its world. This loop also reaches
  // sleeping and disabled ones, and wakes them so that they react.
  impl_->slots.ForEach([&](BodyId, Impl::Slot& s) {
    if (btRigidBody* b = s.Body(); b && !b->isStaticOrKinematicObject()) {
      b->setGravity(ToBt(g));
      b->activate(true);
    }
  });
}

// Returns the first error or an empty string. A shape's error carries its index from 0, as in
// "shape 1: sphere radius must be above 0".
std::string PhysicsWorld::Validate(const BodySettings& s) {
  if (s.shapes.empty()) return "a body needs at least one shape";
  if (!std::isfinite(s.mass) || s.mass < 0) return "mass must be 0 or more";
  if (!std::isfinite(s.friction) || s.friction < 0) return "friction must be 0 or more";
  if (!std::isfinite(s.restitution) || s.restitution < 0) return "restitution must be 0 or more";
  if (!Finite(s.centerOfMass)) return "centre of mass must be finite";
  if (!Finite(s.position)) return "position is not finite";
  if (!Usable(s.rotation)) return "rotation is not a usable quaternion";
  for (std::size_t i = 0; i < s.shapes.size(); ++i)
    if (std::string e = ShapeError(s.shapes[i], s); !e.empty())
      return "shape " + std::to_string(i) + ": " + e;
  return "";
}

// Refused settings give a default id and no reason; Validate tells the reason.
BodyId PhysicsWorld::AddBody(const BodySettings& s) {
  if (!Validate(s).empty()) return {};
  return impl_->Add(s, false);
}

void PhysicsWorld::RemoveBody(BodyId id) {
  // A vehicle's chassis goes with its Vehicle, never on its own.
  if (const Impl::Slot* s = impl_->Find(id); s && !s->chassis) impl_->Remove(id);
}

bool PhysicsWorld::Contains(BodyId id) const {
  return impl_->Find(id) != nullptr;
}
std::size_t PhysicsWorld::BodyCount() const {
  return impl_->slots.Live();
}

// 0 stands both for an unknown id and for a body whose user id is 0.
uint64_t PhysicsWorld::UserId(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  return s ? s->userId : 0;
}

bool PhysicsWorld::IsTrigger(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  return s && s->trigger;
}

BodyPose PhysicsWorld::GetPose(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  if (!s) return {};
  // Takes the centre of mass out again. A body placed at (0, 2, 0) with its centre of mass at (0,
  // -0.5, 0) is at (0, 1.5, 0) in Bullet and comes back as (0, 2, 0).
  btTransform t = s->object->getWorldTransform() * s->com.inverse();
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

// Moves the body at once and keeps its velocity. Unknown ids and unusable poses are ignored.
void PhysicsWorld::SetPose(BodyId id, Vec3 position, Quat rotation) {
  Impl::Slot* s = impl_->Find(id);
  if (!s || !Finite(position) || !Usable(rotation)) return;
  btTransform t = MakeTransform(position, rotation) * s->com;
  if (btRigidBody* b = s->Body()) {
    b->setCenterOfMassTransform(t);
    if (!b->isStaticOrKinematicObject()) b->activate(true);
  } else {
    s->object->setWorldTransform(t);
  }
  // The step skips the bounds of inactive bodies, so without this a moved static body would still
  // be looked for at its old place. A disabled body has no bounds in the world until Insert.
  if (s->enabled) impl_->world.updateSingleAabb(s->object.get());
}

void PhysicsWorld::MoveKinematic(BodyId id, Vec3 position, Quat rotation) {
  Impl::Slot* s = impl_->Find(id);
  btRigidBody* b = s ? s->Body() : nullptr;
  // Anything that is not kinematic, triggers included, is simply placed.
  if (!b || !s->kinematic) return SetPose(id, position, rotation);
  if (!Finite(position) || !Usable(rotation)) return;
  // Only the target moves: Bullet turns the step from the old pose into the body's velocity,
  // so what it pushes is carried along instead of shoved out of the overlap.
  b->setWorldTransform(MakeTransform(position, rotation) * s->com);
}

// This is the velocity of the centre of mass; for a kinematic body it is what Bullet derived from
// its last move.
Vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  const btRigidBody* b = s ? s->Body() : nullptr;
  return b ? FromBt(b->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::SetLinearVelocity(BodyId id, Vec3 v) {
  Impl::Slot* s = impl_->Find(id);
  btRigidBody* b = s ? s->Body() : nullptr;
  if (!b || b->isStaticOrKinematicObject() || !Finite(v)) return;
  b->setLinearVelocity(ToBt(v));
  // A sleeping body isn't moved by the step, so it would keep the new velocity unused.
  b->activate(true);
}

Vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  const btRigidBody* b = s ? s->Body() : nullptr;
  return b ? FromBt(b->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, Vec3 w) {
  Impl::Slot* s = impl_->Find(id);
  btRigidBody* b = s ? s->Body() : nullptr;
  if (!b || b->isStaticOrKinematicObject() || !Finite(w)) return;
  b->setAngularVelocity(ToBt(w));
  b->activate(true);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  return s && s->kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool on) {
  if (Impl::Slot* s = impl_->Find(id)) impl_->SetKinematic(*s, on);
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
  const Impl::Slot* s = impl_->Find(id);
  return s && s->enabled;
}

// A joined body follows its main one through Insert and Withdraw. Forgetting the contacts means
// that a body enabled again while touching something reports a new begin.
void PhysicsWorld::SetEnabled(BodyId id, bool on) {
  Impl::Slot* s = impl_->Find(id);
  if (!s || s->enabled == on) return;
  s->enabled = on;
  if (on) {
    impl_->Insert(*s);
    if (btRigidBody* b = s->Body(); b && !b->isStaticOrKinematicObject()) b->activate(true);
  } else {
    impl_->Withdraw(*s);
    impl_->ForgetContacts(id.index);
  }
}

// Returns what NextBegin has not handed out yet and empties the list.
std::vector<ContactBegin> PhysicsWorld::TakeBegins() {
  std::vector<ContactBegin> out(impl_->begins.begin() + std::ptrdiff_t(impl_->nextBegin),
                                impl_->begins.end());
  impl_->begins.clear();
  impl_->nextBegin = 0;
  return out;
}

std::optional<ContactBegin> PhysicsWorld::NextBegin() {
  while (impl_->nextBegin < impl_->begins.size()) {
    // Copied, with the index moved on first, so the caller may remove or disable bodies before
    // asking for the next one. The check below skips contacts whose bodies have gone since.
    ContactBegin c = impl_->begins[impl_->nextBegin++];
    if (Contains(c.a) && Contains(c.b) && IsEnabled(c.a) && IsEnabled(c.b)) return c;
  }
  return std::nullopt;
}

// Finds the nearest solid body on the segment. The fraction runs from 0 at `from` to 1 at `to`: a
// hit at y = 4 on the way from y = 10 to 0 gives 0.6.
std::optional<RayHit> PhysicsWorld::Raycast(Vec3 from, Vec3 to, BodyId ignore) const {
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const btCollisionObject* skip = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return proxy->m_clientObject != skip && ClosestRayResultCallback::needsCollision(proxy);
    }
  };
  if (!Finite(from) || !Finite(to)) return std::nullopt;
  Callback cb(ToBt(from), ToBt(to));
  cb.m_collisionFilterGroup = group::kQueryRay;
  cb.m_collisionFilterMask = kMaskQueryRay;
  // An unknown or default id leaves skip null, and nothing is left out.
  if (const Impl::Slot* s = impl_->Find(ignore)) cb.skip = s->object.get();
  impl_->world.rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
  if (!cb.hasHit()) return std::nullopt;
  uint32_t index = uint32_t(cb.m_collisionObject->getUserIndex());
  return RayHit{FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld.normalized()),
                cb.m_closestHitFraction, impl_->IdOf(index), impl_->slots[index].userId};
}

}  // namespace bp
