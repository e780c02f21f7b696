// Placeholder until the physics world is wired in: no bodies, no contacts.
#include "platform/PhysicsBridge.hpp"

namespace bp {

struct PhysicsBridge::Impl {};

PhysicsBridge::PhysicsBridge(Host&) : impl_(std::make_unique<Impl>()) {}
PhysicsBridge::~PhysicsBridge() = default;
void PhysicsBridge::OnSceneStarted(int) {}
void PhysicsBridge::OnActiveChanged(SceneObject&) {}
void PhysicsBridge::OnDestroy(SceneObject&) {}
void PhysicsBridge::Advance(float) {}

}  // namespace bp
