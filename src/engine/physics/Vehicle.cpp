#include "engine/physics/Vehicle.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.hpp"

namespace bp {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kFullLockKmh = 10;   // full lock up to this speed...
constexpr float kLeastLockKmh = 50;  // ...falling over this many km/h more...
constexpr float kLeastLock = 0.35f;  // ...to this part of it
constexpr int kWheels = 4;  // of the front section; a rear section has two more
// Sign between the hinge's own angle and the articulation (rear tail to the right positive).
constexpr float kJointSign = 1.0f;

// Wheel rays see only solid bodies: never trigger zones (which would hide the road beneath
// them) and never a chassis (their own included).
struct WheelRaycaster : btVehicleRaycaster {
  btDynamicsWorld* world = nullptr;
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_collisionFilterGroup = group::kWheelRay;
    cb.m_collisionFilterMask = group::kStatic | group::kDynamic | group::kKinematic;
    world->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
    if (!body || !body->hasContactResponse()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btRigidBody*>(body);
  }
};

struct StepAction : btActionInterface {
  Vehicle::Impl* owner = nullptr;
  void updateAction(btCollisionWorld*, btScalar dt) override;
  void debugDraw(btIDebugDraw*) override {}
};

}  // namespace

struct Vehicle::Impl : WorldClient {
  PhysicsWorld::Impl* world = nullptr;
  VehicleSettings s;
  BodyId chassisId;
  btRigidBody* chassis = nullptr;
  WheelRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> rv;
  StepAction action;

  // The rear section of an articulated vehicle, on a hinge; its axle only rolls and brakes.
  BodyId rearId;
  btRigidBody* rear = nullptr;
  std::unique_ptr<btRaycastVehicle> rearRv;
  std::unique_ptr<btHingeConstraint> joint;

  float throttle = 0, steer = 0, brake = 0;
  Gear gear = Gear::Drive;
  float steerAngle = 0;  // radians
  bool braking = false;  // the driver asked the brakes for something in the last step

  void OnWorldGone() override {
    world = nullptr;
    chassis = nullptr;
    rear = nullptr;
  }

  bool Frozen() const {
    const PhysicsWorld::Impl::Slot* slot = world ? world->Find(chassisId) : nullptr;
    return !slot || slot->kinematic;
  }

  // Spring compression under the vehicle's own weight, shared by the four wheels.
  float StaticCompression() const {
    return std::min(kGravity / (kWheels * s.suspensionStiffness), s.suspensionTravel);
  }

  btVector3 Forward() const { return chassis->getWorldTransform().getBasis().getColumn(2); }

  // Spring compression of a rear section wheel: its axle carries the part of the section's
  // weight that the hinge does not.
  float RearCompression() const {
    float share = std::clamp(RearCentre() / s.rearAxle, 0.2f, 1.0f);
    return std::min(kGravity * share / (2 * s.suspensionStiffness), s.suspensionTravel);
  }
  // The rear section's centre behind the hinge.
  float RearCentre() const { return VehicleSettings::kJointGap + s.rearLength / 2; }
  // The rear section's pose when it stands straight behind the front.
  btTransform RearStraightBehind() const {
    btTransform t = chassis->getWorldTransform();
    return t * btTransform(btQuaternion::getIdentity(), btVector3(0, 0, -(s.hitch + RearCentre())));
  }

  // Angle of the rear section against the front, degrees, positive when its tail swings to the
  // right of the front's line.
  float Articulation() const {
    if (!rear) return 0;
    btVector3 f = Forward(), r = rear->getWorldTransform().getBasis().getColumn(2);
    return std::atan2(r.z() * f.x() - r.x() * f.z(), r.x() * f.x() + r.z() * f.z()) * kRadToDeg;
  }

  float SpeedMs() const { return chassis->getLinearVelocity().dot(Forward()); }

  // Less lock the faster it goes: full lock at manoeuvring speed, a third of it at 60 km/h.
  float LockAtSpeed(float kmh) const {
    float over = std::max(std::fabs(kmh) - kFullLockKmh, 0.0f);
    return s.steeringLock * std::max(kLeastLock, 1 - over * (1 - kLeastLock) / kLeastLockKmh);
  }

  void Steer(float dt, float kmh) {
    float target = steer * LockAtSpeed(kmh) * kDegToRad;
    float rate = (steer != 0 ? s.steerSpeed : s.steerReturnSpeed) * kDegToRad * dt;
    steerAngle += std::clamp(target - steerAngle, -rate, rate);
  }

  // The brake never selects a gear: only the throttle axis does, at a standstill.
  void ChooseGear(float kmh) {
    bool stopped = std::fabs(kmh) < kStoppedKmh;
    if (stopped && gear == Gear::Drive && throttle < 0) gear = Gear::Reverse;
    else if (stopped && gear == Gear::Reverse && throttle > 0) gear = Gear::Drive;
  }

  void StepDriver(float dt) {
    if (!world || Frozen()) return;
    float v = SpeedMs();
    float kmh = v * 3.6f;
    Steer(dt, kmh);
    ChooseGear(kmh);

    bool forward = gear == Gear::Drive;
    float go = forward ? std::max(throttle, 0.0f) : std::max(-throttle, 0.0f);
    float stop = std::max(brake, forward ? -throttle : throttle);
    braking = stop > 0;
    float dir = forward ? 1.0f : -1.0f;
    float top = forward ? s.topSpeed : s.reverseTopSpeed;

    float engine = 0;
    if (go > 0 && stop <= 0) {
      // The pull fades to nothing at top speed.
      float r = std::max(kmh * dir, 0.0f) / top;
      engine = dir * s.engineForce * go * std::max(0.0f, 1 - r * r);
    }
    // Bullet takes brakes as an impulse per step, per wheel.
    float perWheel = dt / kWheels;
    float braking = s.brakeForce * std::max(stop, 0.0f) * perWheel;
    if (go <= 0 && stop <= 0 && std::fabs(kmh) < kStoppedKmh) braking = s.brakeForce * perWheel;
    float weight = (s.mass + (rear ? s.rearMass : 0)) * kGravity;
    float rolling = s.rollingResistance * weight * perWheel;
    float wheelBrake = std::max(braking, rolling);
    // Off the throttle in gear, the engine drags the driven wheels, more the faster they turn.
    float drag = 0;
    if (go <= 0 && stop <= 0)
      drag = s.engineBraking * weight * std::clamp(std::fabs(kmh) / 20, 0.3f, 1.0f) * dt / 2;

    for (int i = 0; i < kWheels; ++i) {
      bool front = i < 2;
      rv->setSteeringValue(front ? steerAngle : 0, i);
      float force = front ? 0 : engine * 0.5f;
      rv->applyEngineForce(force, i);
      rv->setBrake(force != 0 ? 0 : std::max(wheelBrake, front ? 0 : rolling + drag), i);
    }
    rv->updateVehicle(dt);
    if (rear) {
      for (int i = 0; i < rearRv->getNumWheels(); ++i) rearRv->setBrake(wheelBrake, i);
      HoldJoint();
      rearRv->updateVehicle(dt);
    }
  }

  // The reversing aid: backwards, a pushed rear section would fold, so the joint is held
  // straight and the rear section's axle steers against the front wheels, turning the whole bus
  // about a point beside its middle axle: it backs like a rigid bus of the front's wheelbase.
  // Forwards the joint swings freely and the rear axle trails straight.
  void HoldJoint() {
    float rearSteer = 0;
    if (gear != Gear::Reverse) {
      joint->enableAngularMotor(false, 0, 0);
    } else {
      float error = -Articulation() * kDegToRad;
      float rate = std::clamp(3.0f * error, -0.6f, 0.6f);
      joint->enableAngularMotor(true, kJointSign * rate, s.rearMass * 1.0f);
      float reach = s.hitch - s.wheelbase / 2 + s.rearAxle;  // middle axle to rear axle
      rearSteer = -std::atan(reach * std::tan(steerAngle) / s.wheelbase);
    }
    for (int i = 0; i < rearRv->getNumWheels(); ++i) rearRv->setSteeringValue(rearSteer, i);
  }

  void SettleWheels() {
    rv->resetSuspension();
    float length = s.suspensionRestLength - StaticCompression();
    for (int i = 0; i < rv->getNumWheels(); ++i) {
      btWheelInfo& w = rv->getWheelInfo(i);
      w.m_raycastInfo.m_suspensionLength = length;
      w.m_deltaRotation = 0;
      w.m_steering = 0;
      w.m_engineForce = 0;
      w.m_brake = 0;
      rv->updateWheelTransform(i, false);
    }
    if (!rearRv) return;
    rearRv->resetSuspension();
    for (int i = 0; i < rearRv->getNumWheels(); ++i) {
      btWheelInfo& w = rearRv->getWheelInfo(i);
      w.m_raycastInfo.m_suspensionLength = s.suspensionRestLength - RearCompression();
      w.m_deltaRotation = 0;
      w.m_brake = 0;
      rearRv->updateWheelTransform(i, false);
    }
  }

  void AddRear(uint64_t userId, const btRaycastVehicle::btVehicleTuning& tuning);
};

void Vehicle::Impl::AddRear(uint64_t userId, const btRaycastVehicle::btVehicleTuning& tuning) {
  BodySettings body;
  body.shapes[0].kind = ShapeKind::Box;
  body.shapes[0].halfExtents = {s.halfExtents.x, s.halfExtents.y, s.rearLength / 2};
  body.shapes[0].center = {0, s.groundClearance + s.halfExtents.y - s.centerOfMassHeight, 0};
  body.mass = s.rearMass;
  btTransform t = RearStraightBehind();
  body.position = FromBt(t.getOrigin());
  body.rotation = FromBt(t.getRotation());
  body.friction = 0.5f;
  body.userId = userId;  // its contacts are the vehicle's
  rearId = world->Add(body, true);
  rear = world->Find(rearId)->Body();

  rearRv = std::make_unique<btRaycastVehicle>(tuning, rear, &raycaster);
  rearRv->setCoordinateSystem(0, 1, 2);
  float mountY = s.wheelRadius + s.suspensionRestLength - RearCompression() - s.centerOfMassHeight;
  float z = RearCentre() - s.rearAxle;
  for (float x : {-s.track / 2, s.track / 2}) {
    btWheelInfo& w = rearRv->addWheel(btVector3(x, mountY, z), btVector3(0, -1, 0),
                                      btVector3(-1, 0, 0), s.suspensionRestLength, s.wheelRadius,
                                      tuning, false);
    w.m_rollInfluence = s.rollInfluence;
  }

  // The hinge at the front section's centre-of-mass height, about the vertical.
  joint = std::make_unique<btHingeConstraint>(*chassis, *rear, btVector3(0, 0, -s.hitch),
                                              btVector3(0, 0, RearCentre()), btVector3(0, 1, 0),
                                              btVector3(0, 1, 0));
  float limit = s.maxArticulation * kDegToRad;
  joint->setLimit(-limit, limit);
  world->Link(chassisId, rearId, joint.get());
}

void StepAction::updateAction(btCollisionWorld*, btScalar dt) {
  owner->StepDriver(dt);
}

Vehicle::Vehicle(PhysicsWorld& world, const VehicleSettings& settings, Vec3 position, Quat rotation,
                 uint64_t userId)
    : impl_(std::make_unique<Impl>()) {
  Impl& v = *impl_;
  v.world = world.impl_.get();
  v.s = VehicleSettings::Validate(settings).empty() ? settings : VehicleSettings{};
  const VehicleSettings& s = v.s;
  rotation = Normalize(rotation);

  // The body origin is the centre of mass; the box hangs around it at its ride height.
  BodySettings body;
  body.shapes[0].kind = ShapeKind::Box;
  body.shapes[0].halfExtents = s.halfExtents;
  body.shapes[0].center = {0, s.groundClearance + s.halfExtents.y - s.centerOfMassHeight,
                           s.bodyOffset};
  body.mass = s.mass;
  body.position = position + rotation.Rotate({0, s.centerOfMassHeight, 0});
  body.rotation = rotation;
  body.friction = 0.5f;
  body.userId = userId;
  v.chassisId = v.world->Add(body, true);
  v.chassis = v.world->Find(v.chassisId)->Body();

  v.raycaster.world = &v.world->world;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = s.suspensionStiffness;
  tuning.m_suspensionCompression = s.suspensionDamping;
  tuning.m_suspensionDamping = s.suspensionRelaxation;
  tuning.m_maxSuspensionTravelCm = s.suspensionTravel * 100;
  tuning.m_frictionSlip = s.frictionSlip;
  tuning.m_maxSuspensionForce = 2 * s.mass * kGravity;
  v.rv = std::make_unique<btRaycastVehicle>(tuning, v.chassis, &v.raycaster);
  v.rv->setCoordinateSystem(0, 1, 2);

  // Springs are mounted so that the body sits at its ride height under its own weight.
  float mountY =
      s.wheelRadius + s.suspensionRestLength - v.StaticCompression() - s.centerOfMassHeight;
  const float x = s.track / 2, z = s.wheelbase / 2;
  const btVector3 mounts[kWheels] = {
      {-x, mountY, z}, {x, mountY, z}, {-x, mountY, -z}, {x, mountY, -z}};
  for (int i = 0; i < kWheels; ++i) {
    btWheelInfo& w = v.rv->addWheel(mounts[i], btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                    s.suspensionRestLength, s.wheelRadius, tuning, i < 2);
    w.m_rollInfluence = s.rollInfluence;
  }
  if (s.Articulated()) v.AddRear(userId, tuning);
  v.SettleWheels();

  v.action.owner = &v;
  PhysicsWorld::Impl::Slot* slot = v.world->Find(v.chassisId);
  slot->action = &v.action;
  v.world->world.addAction(&v.action);
  v.world->clients.push_back(&v);
}

Vehicle::~Vehicle() {
  Impl& v = *impl_;
  if (!v.world) return;
  std::erase(v.world->clients, &v);
  if (v.joint) v.world->Unlink(v.chassisId);
  v.world->Remove(v.chassisId);
  if (v.rear) v.world->Remove(v.rearId);
}

void Vehicle::SetInput(float throttle, float steer, float brake) {
  auto clean = [](float f, float lo, float hi) {
    return std::isfinite(f) ? std::clamp(f, lo, hi) : 0;
  };
  impl_->throttle = clean(throttle, -1, 1);
  impl_->steer = clean(steer, -1, 1);
  impl_->brake = clean(brake, 0, 1);
}

Vehicle::Gear Vehicle::CurrentGear() const {
  return impl_->gear;
}

bool Vehicle::Braking() const {
  return impl_->braking;
}

float Vehicle::SpeedKmh() const {
  return impl_->chassis ? impl_->SpeedMs() * 3.6f : 0;
}

float Vehicle::SteerAngle() const {
  return impl_->steerAngle * kRadToDeg;
}

BodyId Vehicle::Body() const {
  return impl_->chassisId;
}

BodyPose Vehicle::Pose() const {
  if (!impl_->chassis) return {};
  const btTransform& t = impl_->chassis->getWorldTransform();
  Quat q = FromBt(t.getRotation());
  return {FromBt(t.getOrigin()) - q.Rotate({0, impl_->s.centerOfMassHeight, 0}), q};
}

void Vehicle::SetPoseAtRest(Vec3 position, Quat rotation) {
  Impl& v = *impl_;
  if (!v.chassis) return;
  rotation = Normalize(rotation);
  btTransform t(ToBt(rotation), ToBt(position + rotation.Rotate({0, v.s.centerOfMassHeight, 0})));
  v.chassis->setCenterOfMassTransform(t);
  v.chassis->setLinearVelocity(btVector3(0, 0, 0));
  v.chassis->setAngularVelocity(btVector3(0, 0, 0));
  v.chassis->clearForces();
  if (v.world->Find(v.chassisId)->enabled) v.world->world.updateSingleAabb(v.chassis);
  v.throttle = v.steer = v.brake = 0;
  v.gear = Gear::Drive;
  v.steerAngle = 0;
  v.braking = false;
  if (v.rear) {
    v.rear->setCenterOfMassTransform(v.RearStraightBehind());
    v.rear->setLinearVelocity(btVector3(0, 0, 0));
    v.rear->setAngularVelocity(btVector3(0, 0, 0));
    v.rear->clearForces();
    if (v.world->Find(v.rearId)->enabled) v.world->world.updateSingleAabb(v.rear);
  }
  v.SettleWheels();
}

int Vehicle::WheelCount() const {
  return impl_->rv->getNumWheels() + (impl_->rearRv ? impl_->rearRv->getNumWheels() : 0);
}

BodyPose Vehicle::WheelPose(int i) const {
  if (!impl_->chassis || i < 0 || i >= WheelCount()) return {};
  btRaycastVehicle* rv = impl_->rv.get();
  if (i >= rv->getNumWheels()) {
    i -= rv->getNumWheels();
    rv = impl_->rearRv.get();
  }
  rv->updateWheelTransform(i, true);
  const btTransform& t = rv->getWheelTransformWS(i);
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
}

bool Vehicle::Articulated() const {
  return impl_->rearRv != nullptr;
}

BodyPose Vehicle::RearPose() const {
  const Impl& v = *impl_;
  if (!v.rear) return Pose();
  const btTransform& t = v.rear->getWorldTransform();
  Quat q = FromBt(t.getRotation());
  Vec3 hinge = FromBt(t * btVector3(0, 0, v.RearCentre()));
  return {hinge - q.Rotate({0, v.s.centerOfMassHeight, 0}), q};
}

float Vehicle::Articulation() const {
  return impl_->chassis ? impl_->Articulation() : 0;
}

const VehicleSettings& Vehicle::Settings() const {
  return impl_->s;
}

void Vehicle::SetKinematic(bool on) {
  Impl& v = *impl_;
  PhysicsWorld::Impl::Slot* slot = v.world ? v.world->Find(v.chassisId) : nullptr;
  if (!slot) return;
  v.world->SetKinematic(*slot, on);
  for (int i = 0; i < v.rv->getNumWheels(); ++i) v.rv->getWheelInfo(i).m_deltaRotation = 0;
  if (v.rearRv)
    for (int i = 0; i < v.rearRv->getNumWheels(); ++i) v.rearRv->getWheelInfo(i).m_deltaRotation = 0;
}

bool Vehicle::IsKinematic() const {
  return impl_->Frozen();
}

}  // namespace bp
