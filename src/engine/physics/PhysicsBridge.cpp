#include "engine/physics/PhysicsBridge.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "engine/Behaviour.hpp"
#include "engine/Host.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "engine/physics/PhysicsWorld.hpp"
#include "engine/physics/Vehicle.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

namespace {
constexpr int kMaxStepsPerFrame = 5;  // a long frame catches up at most this far

Vec3 WorldScale(const SceneObject& o) {
  Vec3 s = o.localScale();
  for (const SceneObject* p = o.parent(); p; p = p->parent()) s = Scale(s, p->localScale());
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

ShapeSettings ShapeOf(const Collider& c, Vec3 scale, Vec3 offset, Quat rotation) {
  ShapeSettings s;
  Vec3 size = Scale(c.size, scale);
  s.center = offset + rotation.Rotate(Scale(c.center, scale));
  s.rotation = rotation;
  switch (c.shape) {
    case ColliderShape::Box:
      s.kind = ShapeKind::Box;
      s.halfExtents = size * 0.5f;
      break;
    case ColliderShape::Sphere:
      s.kind = ShapeKind::Sphere;
      s.radius = std::max({size.x, size.y, size.z}) * 0.5f;
      break;
    case ColliderShape::Capsule:
      s.kind = ShapeKind::Capsule;
      s.radius = size.x * 0.5f;
      s.height = std::max(0.0f, size.y - size.x);
      break;
    case ColliderShape::Cylinder:
      s.kind = ShapeKind::Cylinder;
      s.halfExtents = {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f};
      break;
    case ColliderShape::Plane:
      s.kind = ShapeKind::Plane;
      break;
    case ColliderShape::Mesh:
      s.kind = ShapeKind::Mesh;
      for (auto v : c.meshVertices) s.vertices.push_back(Scale(v, scale));
      for (int i : c.meshIndices) s.indices.push_back(uint32_t(i));
      break;
  }
  return s;
}
}  // namespace

struct PhysicsBridge::Impl {
  Host& host;
  PhysicsWorld world;
  struct Body {
    ObjectHandle owner;         // the object the body belongs to
    // The owner's components that steer the body, found once: checked every step.
    RigidBody* rigid = nullptr;
    DrivableVehicle* drivable = nullptr;
    BodyId id;
    uint32_t version = 0;       // the object's transform version last seen
    bool dynamic = false;       // the physics moves the object
    bool kinematic = false;     // as last told to the world
    Vec3 stepVelocity;          // a vehicle's, before the last step: what it strikes with
    std::optional<std::pair<Vec3, Vec3>> knock;  // linear, angular velocity once it breaks loose
    std::unique_ptr<Vehicle> vehicle;
    std::vector<ObjectHandle> wheels;  // children "Wheel0".."Wheel3" that show the wheels
    std::vector<Quat> wheelTurn;       // each wheel object's authored turn against the vehicle
    ObjectHandle rearSection;          // child "RearSection": drawn with the rear body, at its hinge
  };
  std::map<uint32_t, Body> bodies;  // by object slot index; the owner handle is checked too
  // Objects with a vehicle body, in creation order: the player's vehicle is looked up among
  // these few instead of every object of the scene.
  std::vector<ObjectHandle> vehicles;
  float accumulator = 0;

  explicit Impl(Host& h) : host(h) {}
  ~Impl() {
    // Vehicles go before the world they live on.
    for (auto& [k, b] : bodies) b.vehicle.reset();
  }

  ObjectTable& objects() { return host.objects(); }

  Body* Find(const SceneObject& o) {
    auto it = bodies.find(o.handle().index);
    if (it == bodies.end() || it->second.owner != o.handle()) return nullptr;
    return &it->second;
  }

  static bool OwnsBody(const SceneObject& o) {
    return o.Get<DrivableVehicle>() || o.Get<RigidBody>() || o.Get<Collider>();
  }

  // The colliders of a body: its own, and for a rigid body those of children without one.
  void GatherShapes(SceneObject& root, SceneObject& o, std::vector<ShapeSettings>& out,
                    bool& trigger) {
    Quat rootInv = root.rotation().Conjugate();
    for (auto* c : o.GetAll<Collider>()) {
      if (!c->enabled) continue;
      if (&o != &root && c->isTrigger) continue;  // a child trigger is a zone of its own
      trigger = trigger || c->isTrigger;
      out.push_back(ShapeOf(*c, WorldScale(o), rootInv.Rotate(o.position() - root.position()),
                            rootInv * o.rotation()));
    }
    if (!root.Get<RigidBody>()) return;
    for (auto* ch : o.children())
      if (!ch->Get<RigidBody>() && !ch->Get<DrivableVehicle>()) GatherShapes(root, *ch, out, trigger);
  }

  // Whether o's colliders belong to an ancestor's rigid body.
  static bool PartOfAncestorBody(const SceneObject& o) {
    if (o.Get<RigidBody>() || o.Get<DrivableVehicle>()) return false;
    for (auto* c : o.GetAll<Collider>())
      if (c->isTrigger) return false;
    for (const SceneObject* p = o.parent(); p; p = p->parent())
      if (p->Get<RigidBody>() && !p->Get<DrivableVehicle>()) return true;
    return false;
  }

  void Create(SceneObject& o) {
    Body b;
    if (auto* dv = o.Get<DrivableVehicle>()) {
      auto settings = VehicleSettings::FromPreset(dv->preset).value_or(VehicleSettings{});
      b.vehicle = std::make_unique<Vehicle>(world, settings, o.position(), o.rotation(),
                                            o.handle().Packed());
      b.id = b.vehicle->Body();
      b.dynamic = true;
      std::function<void(SceneObject&)> findWheels = [&](SceneObject& n) {
        for (auto* ch : n.children()) {
          if (ch->name().rfind("Wheel", 0) == 0 && ch->name().size() == 6 &&
              std::isdigit((unsigned char)ch->name()[5]))
            b.wheels.push_back(ch->handle());
          if (ch->name() == "RearSection" && b.vehicle->Articulated()) b.rearSection = ch->handle();
          findWheels(*ch);
        }
      };
      findWheels(o);
      std::sort(b.wheels.begin(), b.wheels.end(), [this](ObjectHandle x, ObjectHandle y) {
        return objects().Get(x)->name() < objects().Get(y)->name();
      });
      for (auto h : b.wheels)
        b.wheelTurn.push_back(o.rotation().Conjugate() * objects().Get(h)->rotation());
      if (auto* rb = o.Get<RigidBody>(); rb && rb->isKinematic) {
        b.vehicle->SetKinematic(true);
        b.kinematic = true;
      }
    } else {
      if (PartOfAncestorBody(o)) return;
      BodySettings s;
      s.shapes.clear();
      bool trigger = false;
      GatherShapes(o, o, s.shapes, trigger);
      if (s.shapes.empty()) return;
      s.trigger = trigger;
      s.position = o.position();
      s.rotation = o.rotation();
      s.userId = o.handle().Packed();
      if (auto* rb = o.Get<RigidBody>(); rb && !trigger) {
        s.mass = rb->mass;
        s.centerOfMass = Scale(rb->centerOfMass, WorldScale(o));
        s.friction = rb->friction;
        s.kinematic = rb->isKinematic;
        b.dynamic = !rb->isKinematic;
        b.kinematic = rb->isKinematic;
      }
      if (!PhysicsWorld::Validate(s).empty()) {
        host.log().Warning("physics: " + o.Path() + ": " + PhysicsWorld::Validate(s));
        return;
      }
      b.id = world.AddBody(s);
    }
    b.version = o.transformVersion();
    b.owner = o.handle();
    b.rigid = o.Get<RigidBody>();
    b.drivable = o.Get<DrivableVehicle>();
    if (b.vehicle) {
      auto at = std::find_if(vehicles.begin(), vehicles.end(), [&](ObjectHandle v) {
        SceneObject* other = objects().Get(v);
        return other && other->creationSerial() > o.creationSerial();
      });
      vehicles.insert(at, o.handle());
    }
    bodies[o.handle().index] = std::move(b);
  }

  void Remove(uint32_t index) {
    auto it = bodies.find(index);
    if (it == bodies.end()) return;
    if (it->second.vehicle) {
      std::erase(vehicles, it->second.owner);
      it->second.vehicle.reset();
    } else {
      world.RemoveBody(it->second.id);
    }
    bodies.erase(it);
  }

  // Bodies of the subtree follow the objects' active state.
  void Sync(SceneObject& o) {
    bool active = o.activeInHierarchy() && !o.destroyPending();
    Body* b = Find(o);
    if (!b && bodies.count(o.handle().index)) Remove(o.handle().index);  // a stale slot
    if (active && !b && OwnsBody(o)) Create(o);
    else if (b) world.SetEnabled(b->id, active);
    for (auto* c : o.children()) Sync(*c);
  }

  void Forget(SceneObject& o) {
    if (Find(o)) Remove(o.handle().index);
    for (auto* c : o.children()) Forget(*c);
  }

  void PushChanges() {
    const DriveInput drive = host.input().TakeStep();  // once a step, vehicle or not
    for (auto& [index, b] : bodies) {
      SceneObject* o = objects().Get(b.owner);
      if (!o) continue;
      if (!b.rigid && !b.vehicle) {  // a static collider: only a script moving it matters
        if (o->transformVersion() != b.version) world.SetPose(b.id, o->position(), o->rotation());
        b.version = o->transformVersion();
        continue;
      }
      bool kin = b.rigid && b.rigid->isKinematic;
      if (b.vehicle) {
        if (o->transformVersion() != b.version) b.vehicle->SetPoseAtRest(o->position(), o->rotation());
        b.stepVelocity = world.LinearVelocity(b.vehicle->Body());
        if (kin != b.kinematic) b.vehicle->SetKinematic(kin);
        auto* dv = b.drivable;
        if (dv->playerControlled && o->activeInHierarchy())
          b.vehicle->SetInput(drive.throttle, drive.steer, drive.brake);
        else b.vehicle->SetInput(0, 0, 0);
      } else {
        if (o->transformVersion() != b.version) world.SetPose(b.id, o->position(), o->rotation());
        if (kin != b.kinematic && b.rigid) {
          world.SetKinematic(b.id, kin);
          b.dynamic = !kin;
        }
        if (b.knock) {
          world.SetLinearVelocity(b.id, b.knock->first);
          world.SetAngularVelocity(b.id, b.knock->second);
          b.knock.reset();
        }
      }
      b.kinematic = kin;
      b.version = o->transformVersion();
    }
  }

  void PullPoses() {
    for (auto& [index, b] : bodies) {
      if (!b.dynamic) continue;
      SceneObject* o = objects().Get(b.owner);
      if (!o || !o->activeInHierarchy()) continue;
      if (b.vehicle) {
        BodyPose p = b.vehicle->Pose();
        o->SetPoseFromPhysics(p.position, p.rotation);
        auto* dv = b.drivable;
        dv->speedKmh = b.vehicle->SpeedKmh();
        dv->reverseGear = b.vehicle->CurrentGear() == Vehicle::Gear::Reverse;
        dv->braking = b.vehicle->Braking();
        dv->steerAngle = b.vehicle->SteerAngle();
        dv->articulation = b.vehicle->Articulation();
        if (SceneObject* rs = objects().Get(b.rearSection)) {
          BodyPose r = b.vehicle->RearPose();
          rs->SetPosition(r.position);
          rs->SetRotation(r.rotation);
        }
        dv->wheels.resize(size_t(b.vehicle->WheelCount()));
        for (int i = 0; i < b.vehicle->WheelCount(); ++i) {
          BodyPose w = b.vehicle->WheelPose(i);
          dv->wheels[size_t(i)] = {w.position, w.rotation, b.vehicle->Settings().wheelRadius,
                                   b.vehicle->Settings().wheelWidth};
          if (size_t(i) < b.wheels.size())
            if (SceneObject* wo = objects().Get(b.wheels[size_t(i)])) {
              wo->SetPosition(w.position);
              wo->SetRotation(w.rotation * b.wheelTurn[size_t(i)]);
            }
        }
      } else {
        BodyPose p = world.GetPose(b.id);
        o->SetPoseFromPhysics(p.position, p.rotation);
      }
      b.version = o->transformVersion();
    }
  }

  // A body's mass as a knock sounds it: 0 for what does not move.
  float MassOf(SceneObject& o) {
    if (Body* b = Find(o); b && b->vehicle) return b->vehicle->Settings().mass;
    if (auto* rb = o.Get<RigidBody>(); rb && !rb->isKinematic) return rb->mass;
    return 0;
  }

  // Small enough to knock rather than thud: a light body (a cone, fixed or loose), or a small
  // fixed collider.
  bool Light(SceneObject& o) {
    constexpr float kLightKg = 150, kSmallM3 = 1;
    if (float m = MassOf(o); m > 0) return m < kLightKg;
    if (auto* rb = o.Get<RigidBody>(); rb && rb->mass > 0) return rb->mass < kLightKg;  // held
    auto* c = o.Get<Collider>();
    if (!c) return false;
    Vec3 s = o.localScale();
    return c->size.x * s.x * c->size.y * s.y * c->size.z * s.z < kSmallM3;
  }

  // Tells the sound side of a collision worth hearing, or of a body entering water.
  void Hear(const ContactBegin& c, SceneObject& a, SceneObject& b) {
    constexpr float kHeardImpulse = 1.5f;  // N s: below this a touch is silent (settling)
    SoundImpact s;
    s.position = c.point;
    if (c.trigger) {
      bool aZone = world.IsTrigger(c.a);
      SceneObject& zone = aZone ? a : b;
      SceneObject& mover = aZone ? b : a;
      if (zone.tag() != "Water") return;
      s.kind = SoundImpact::Kind::Splash;
      s.position = mover.position();
      s.impulse = MassOf(mover) * Length(world.LinearVelocity(aZone ? c.b : c.a));
    } else {
      s.kind = Light(a) || Light(b) ? SoundImpact::Kind::Knock : SoundImpact::Kind::Thud;
      s.impulse = c.impulse;
    }
    if (s.impulse >= kHeardImpulse) host.audio().impacts.push_back(s);
  }

  // A body that breaks loose when struck turns dynamic at the next step, moving off as a light
  // body does from a heavy one: at the striker's speed before the blow (the blow itself was
  // against a fixed body, which stopped the striker), and turning away from it, so that it tips
  // over; its friction then drags it to a stop on its side.
  void BreakLoose(SceneObject& struck, SceneObject& striker) {
    RigidBody* rb = struck.Get<RigidBody>();
    Body* hit = Find(struck);
    Body* by = Find(striker);
    if (!rb || !rb->breakLoose || !rb->isKinematic || !hit || !by || hit->vehicle) return;
    if (!by->vehicle && !by->dynamic) return;  // a fixed thing, or another cone standing
    Vec3 v = by->vehicle ? by->stepVelocity : world.LinearVelocity(by->id);
    constexpr float kTipRadius = 1.5f;  // m: the turn it starts with is speed / this
    // m/s: even a creeping vehicle knocks it over (it would go on pushing), a fast one not out
    // of sight; a cone rolling into the next one nudges it at its own speed.
    constexpr float kMinSpeed = 3.0f, kMaxSpeed = 6.0f;
    Vec3 along{v.x, 0, v.z}, away = struck.position() - striker.position();
    away.y = 0;
    Vec3 dir = Length(along) > 0.05f ? Normalize(along) : Length(away) > 0 ? Normalize(away) : Vec3{};
    float speed = std::clamp(Length(along), by->vehicle ? kMinSpeed : 0.0f, kMaxSpeed);
    rb->isKinematic = false;
    hit->knock = {{dir * speed}, Cross(Vec3{0, 1, 0}, dir) * (speed / kTipRadius)};
  }

  // Tells the scripts of both objects; false once a scene load ended the scene.
  bool Deliver(const ContactBegin& c) {
    SceneObject* a = objects().Get(ObjectHandle::Unpack(c.userA));
    SceneObject* b = objects().Get(ObjectHandle::Unpack(c.userB));
    if (!a || !b) return true;
    Hear(c, *a, *b);
    if (!c.trigger) {
      BreakLoose(*a, *b);
      BreakLoose(*b, *a);
    }
    auto tell = [&](SceneObject& self, SceneObject& other) {
      // The tag that counts: the object carrying the other body (it owns the collider too).
      Contact contact{other, other.tag()};
      for (auto& comp : self.components()) {
        auto* s = dynamic_cast<Behaviour*>(comp.get());
        if (!s || !s->isActiveAndEnabled() || !s->started()) continue;
        if (!host.RunScript([&] {
              if (c.trigger) s->OnTriggerEnter(contact);
              else s->OnCollisionEnter(contact);
            }))
          return false;
      }
      return true;
    };
    if (!tell(*a, *b)) return false;
    if (objects().Get(ObjectHandle::Unpack(c.userB))) return tell(*b, *a);
    return true;
  }
};

PhysicsBridge::PhysicsBridge(Host& host) : impl_(std::make_unique<Impl>(host)) {}
PhysicsBridge::~PhysicsBridge() = default;

void PhysicsBridge::OnSceneStarted(int sceneId) {
  Scene* scene = impl_->host.activeScene();
  if (!scene || scene->id != sceneId) return;
  for (auto h : scene->roots)
    if (SceneObject* o = impl_->objects().Get(h)) impl_->Sync(*o);
}

void PhysicsBridge::OnActiveChanged(SceneObject& root) { impl_->Sync(root); }

void PhysicsBridge::OnDestroy(SceneObject& root) { impl_->Forget(root); }

void PhysicsBridge::Advance(float scaledDt) {
  if (scaledDt <= 0) return;
  impl_->accumulator += scaledDt;
  int steps = 0;
  while (impl_->accumulator >= PhysicsWorld::kStep - 1e-6f) {
    impl_->accumulator -= PhysicsWorld::kStep;
    if (++steps > kMaxStepsPerFrame) {
      impl_->accumulator = 0;
      break;
    }
    impl_->PushChanges();
    impl_->world.Step();
    impl_->PullPoses();
    while (auto c = impl_->world.NextBegin())
      if (!impl_->Deliver(*c)) return;
  }
}

SceneObject* PhysicsBridge::ActiveVehicle() const {
  Scene* scene = impl_->host.activeScene();
  if (!scene) return nullptr;
  // Every vehicle that is active has a body, so the first player-controlled one among them is
  // the one in the scene.
  for (ObjectHandle h : impl_->vehicles) {
    SceneObject* o = impl_->objects().Get(h);
    if (!o || o->sceneId() != scene->id || !o->activeInHierarchy()) continue;
    if (auto* v = o->Get<DrivableVehicle>(); v && v->playerControlled) return o;
  }
  return nullptr;
}

PhysicsWorld& PhysicsBridge::World() { return impl_->world; }

Vehicle* PhysicsBridge::ActiveVehicleBody() {
  SceneObject* o = ActiveVehicle();
  Impl::Body* b = o ? impl_->Find(*o) : nullptr;
  return b ? b->vehicle.get() : nullptr;
}

std::optional<RaycastResult> PhysicsBridge::Raycast(Vec3 from, Vec3 to) const {
  auto hit = impl_->world.Raycast(from, to);
  if (!hit) return std::nullopt;
  return RaycastResult{hit->point, hit->normal, impl_->objects().Get(ObjectHandle::Unpack(hit->userId))};
}
}  // namespace bp
