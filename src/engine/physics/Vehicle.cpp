#include "engine/physics/Vehicle.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorldImpl.hpp"

namespace bp {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kBrakeHoldToReverse = 0.5f;  // seconds of brake at a standstill before Reverse
constexpr int kWheels = 4;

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

  float throttle = 0, steer = 0, brake = 0;
  Gear gear = Gear::Drive;
  float steerAngle = 0;  // radians
  float brakeHeld = 0;   // seconds of brake at a standstill in Drive

  void OnWorldGone() override {
    world = nullptr;
    chassis = nullptr;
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

  float SpeedMs() const { return chassis->getLinearVelocity().dot(Forward()); }

  void Steer(float dt) {
    float target = steer * s.steeringLock * kDegToRad;
    float rate = (steer != 0 ? s.steerSpeed : s.steerReturnSpeed) * kDegToRad * dt;
    steerAngle += std::clamp(target - steerAngle, -rate, rate);
  }

  void ChooseGear(float kmh, float dt) {
    bool stopped = std::fabs(kmh) < kStoppedKmh;
    if (gear == Gear::Drive) {
      if (stopped && throttle < 0) {
        gear = Gear::Reverse;
      } else if (stopped && brake > 0) {
        brakeHeld += dt;
        if (brakeHeld >= kBrakeHoldToReverse) gear = Gear::Reverse;
      } else {
        brakeHeld = 0;
      }
    } else if (stopped && throttle > 0) {
      gear = Gear::Drive;
    }
    if (gear == Gear::Reverse) brakeHeld = 0;
  }

  void StepDriver(float dt) {
    if (!world || Frozen()) return;
    float v = SpeedMs();
    float kmh = v * 3.6f;
    Steer(dt);
    ChooseGear(kmh, dt);

    bool forward = gear == Gear::Drive;
    float go = forward ? std::max(throttle, 0.0f) : std::max(-throttle, brake);
    float stop = forward ? std::max(brake, -throttle) : std::max(throttle, 0.0f);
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
    float rolling = s.rollingResistance * s.mass * kGravity * perWheel;
    float wheelBrake = std::max(braking, rolling);

    for (int i = 0; i < kWheels; ++i) {
      bool front = i < 2;
      rv->setSteeringValue(front ? steerAngle : 0, i);
      float force = front ? 0 : engine * 0.5f;
      rv->applyEngineForce(force, i);
      rv->setBrake(force != 0 ? 0 : wheelBrake, i);
    }
    rv->updateVehicle(dt);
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
  }
};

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
  body.shapes[0].center = {0, s.groundClearance + s.halfExtents.y - s.centerOfMassHeight, 0};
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
  v.world->Remove(v.chassisId);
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
  v.brakeHeld = 0;
  v.SettleWheels();
}

int Vehicle::WheelCount() const {
  return impl_->rv->getNumWheels();
}

BodyPose Vehicle::WheelPose(int i) const {
  if (!impl_->chassis || i < 0 || i >= WheelCount()) return {};
  impl_->rv->updateWheelTransform(i, true);
  const btTransform& t = impl_->rv->getWheelTransformWS(i);
  return {FromBt(t.getOrigin()), FromBt(t.getRotation())};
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
}

bool Vehicle::IsKinematic() const {
  return impl_->Frozen();
}

}  // namespace bp
