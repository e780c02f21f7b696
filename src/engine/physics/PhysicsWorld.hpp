// The physics world: rigid bodies, trigger zones, begin-contacts and ray queries, stepped at a
// fixed 1/60 s. Bodies are reached through ids with a generation, so a stale id is ignored.
//
// Index: ids and poses | shapes and body settings | contacts and ray hits | the world
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace bp {

// ---- Ids and poses ---------------------------------------------------------------------------

// Names a body: slot index plus generation. A default id names nothing.
struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a body
  constexpr bool IsSet() const { return generation != 0; }
  constexpr bool operator==(const BodyId&) const = default;
};

// Position and rotation in world space (of a body's origin, a wheel, a vehicle).
struct BodyPose {
  Vec3 position;
  Quat rotation;
};

// ---- Shapes and body settings ----------------------------------------------------------------

enum class ShapeKind { Box, Sphere, Capsule, Cylinder, Plane, Mesh };

struct ShapeSettings {
  ShapeKind kind = ShapeKind::Box;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // Box; Cylinder: along Y, x/z radii, y half height
  float radius = 0.5f;                 // Sphere, Capsule
  float height = 1.0f;                 // Capsule: length of the straight part, along Y
  Vec3 normal{0, 1, 0};                // Plane: normal in body space, through `center`
  std::vector<Vec3> vertices;          // Mesh: vertices in body space
  std::vector<uint32_t> indices;       // Mesh: three per triangle (a hull for dynamic bodies)
  Vec3 center;                         // offset of the shape in body space
  Quat rotation;                       // rotation of the shape in body space
  uint64_t userId = 0;                 // the collider's own object, if not the body's (0: same)
};

struct BodySettings {
  std::vector<ShapeSettings> shapes{ShapeSettings{}};  // one shape; several make a compound
  float mass = 0;            // kg; 0 makes a static body (or, kinematic, one that stays so)
  bool kinematic = false;    // moved only by SetPose/MoveKinematic; pushes, feels nothing
  bool trigger = false;      // a zone: reports contacts with dynamic bodies and vehicles only
  Vec3 position;             // world position of the body origin
  Quat rotation;             // world rotation
  float friction = 0.5f;     // Coulomb coefficient, combined by product
  float restitution = 0.0f;  // bounciness 0..1
  Vec3 centerOfMass;         // in body space; the body turns about it (poses stay the origin's)
  uint64_t userId = 0;       // the host's id of the owning object, passed back in contacts
};

// ---- Contacts and ray hits -------------------------------------------------------------------

// A contact that began in the last step, one per pair of bodies. `a` is the body created first.
struct ContactBegin {
  BodyId a, b;
  uint64_t userA = 0, userB = 0;          // the bodies' userIds
  uint64_t colliderA = 0, colliderB = 0;  // userIds of the shapes that touched (see ShapeSettings)
  bool trigger = false;                   // one of the two is a trigger zone
  float impulse = 0;  // N s the solver pushed them apart with in that step (0 for a trigger)
  Vec3 point;         // world point where they touched
};

struct RayHit {
  Vec3 point;          // world hit point
  Vec3 normal;         // surface normal at the hit
  float fraction = 0;  // 0 at `from`, 1 at `to`
  BodyId body;
  uint64_t userId = 0;
};

// ---- The world -------------------------------------------------------------------------------

class PhysicsWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;  // seconds simulated by one Step()

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Stepping
  void Step();                 // one fixed step, then finds the contacts that began in it
  uint64_t StepCount() const;  // steps taken since creation
  void SetGravity(Vec3 g);     // m/s^2, default (0, -9.81, 0)

  // Bodies
  static std::string Validate(const BodySettings& s);  // what is wrong with s; empty if fine
  BodyId AddBody(const BodySettings& s);  // a new body, or an unset id if Validate fails
  void RemoveBody(BodyId id);             // at once; its contacts still pending are dropped too
  bool Contains(BodyId id) const;         // id names a live body
  std::size_t BodyCount() const;          // live bodies, vehicle chassis included
  uint64_t UserId(BodyId id) const;       // the settings' userId (0 for a stale id)
  bool IsTrigger(BodyId id) const;        // made as a trigger zone

  // Pose and motion (stale ids read zeros and are ignored when written)
  BodyPose GetPose(BodyId id) const;                            // pose of the body origin
  void SetPose(BodyId id, Vec3 position, Quat rotation);        // teleports; velocities are kept
  void MoveKinematic(BodyId id, Vec3 position, Quat rotation);  // glides there in the next step
  Vec3 LinearVelocity(BodyId id) const;                         // m/s
  void SetLinearVelocity(BodyId id, Vec3 v);                    // m/s, wakes the body
  Vec3 AngularVelocity(BodyId id) const;                        // rad/s
  void SetAngularVelocity(BodyId id, Vec3 w);                   // rad/s, wakes the body

  // Switches
  bool IsKinematic(BodyId id) const;
  void SetKinematic(BodyId id, bool on);  // on: stops dead where it is; off: dynamic (wakes, falls)
  bool IsEnabled(BodyId id) const;
  void SetEnabled(BodyId id, bool on);  // off: leaves the world, no contacts; on: comes back

  // Contacts: begins of the last step, ordered by (creation of a, creation of b)
  std::vector<ContactBegin> TakeBegins();   // all of them, then the list is empty
  std::optional<ContactBegin> NextBegin();  // the next one whose bodies are both still present

  // Queries
  std::optional<RayHit> Raycast(Vec3 from, Vec3 to, BodyId ignore = {}) const;  // nearest solid hit

  struct Impl;

 private:
  friend class Vehicle;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bp
