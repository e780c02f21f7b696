// Connects scene objects with colliders, rigid bodies and vehicles to the physics world,
// steps it at a fixed 60 Hz of scaled time, and delivers begun contacts to the scripts.
//
// Index: OnSceneStarted, OnActiveChanged, OnDestroy (the host's calls) | Advance (fixed steps)
// | ActiveVehicle, Raycast (the queries scripts and tools make) | World, ActiveVehicleBody.
// The rest of src/engine/physics/ (the only place Bullet is seen): PhysicsWorld (bodies,
// steps, contacts), Vehicle and VehicleSettings (the raycast vehicle and its presets),
// VehicleComponents (DrivableVehicle, DrivingControls), FollowCamera.
#pragma once

#include <memory>
#include <optional>

#include "engine/Math.hpp"

namespace bp {

class Host;
class PhysicsWorld;
class Vehicle;
struct Scene;
class SceneObject;

struct RaycastResult {
  Vec3 point;
  Vec3 normal;
  SceneObject* object = nullptr;  // the object owning the body hit, if any
};

class PhysicsBridge {
 public:
  explicit PhysicsBridge(Host& host);
  ~PhysicsBridge();

  void OnSceneStarted(int sceneId);         // bodies for the scene's active objects
  void OnActiveChanged(SceneObject& root);  // bodies of the subtree leave or join the world
  void OnDestroy(SceneObject& root);        // bodies of the subtree leave the world at once
  void Advance(float scaledDt);             // fixed steps; contacts to the scripts after each
  SceneObject* ActiveVehicle() const;       // the player's vehicle in the active scene, if any
  std::optional<RaycastResult> Raycast(Vec3 from, Vec3 to) const;  // nearest solid hit

  // The world and the player's vehicle body themselves, for benchmarks that measure the physics
  // apart from the host around it. Scripts never use these.
  PhysicsWorld& World();
  Vehicle* ActiveVehicleBody();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace bp
