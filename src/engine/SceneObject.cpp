/*
 * Keeps one node of the scene tree: its links to parent and children, its active flag and its
 * local pose. World values are worked out on each call by walking up the parents, and the world
 * setters convert back to local ones. Pose setters raise a version number here and on everything
 * below. Changes of the effective active state and requests to destroy are reported to the host.
 */
#include "engine/SceneObject.hpp"

#include <algorithm>

#include "engine/Host.hpp"

namespace bp {

SceneObject::SceneObject(Host& host, std::string name) : host_(&host), name_(std::move(name)) {}
SceneObject::~SceneObject() = default;

Ref<SceneObject> SceneObject::ref() const { return Ref<SceneObject>(&host_->objects(), handle_); }

std::string SceneObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

bool SceneObject::activeInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

// Reports only a change of the effective state: switching on a child whose parent is off sets its
// own flag and tells the host nothing.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  if (was != activeInHierarchy()) host_->OnActiveChanged(*this, was);
}

SceneObject* SceneObject::GetChild(int index) const {
  return index >= 0 && size_t(index) < children_.size() ? children_[size_t(index)] : nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view n) const {
  for (auto* c : children_)
    if (c->name_ == n) return c;
  return nullptr;
}

// The local pose is kept, so the world pose follows the new parent. The parent must not be a
// descendant of this object, or the walks up the tree would never end.
void SceneObject::SetParent(SceneObject* parent) {
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
}

Vec3 SceneObject::position() const {
  return parent_ ? parent_->WorldMatrix().TransformPoint(localPosition_) : localPosition_;
}

Quat SceneObject::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void SceneObject::BumpTransform() {
  ++transformVersion_;
  for (auto* c : children_) c->BumpTransform();
}

void SceneObject::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
  } else {
    // Undo the parent's transform: rotate back, divide by its scale.
    Vec3 d = parent_->rotation().Conjugate().Rotate(world - parent_->position());
    Vec3 s = parent_->localScale_;
    for (const SceneObject* p = parent_->parent_; p; p = p->parent_) s = Scale(s, p->localScale_);
    // With an unrotated parent at x = 10 and scale 2, world x = 14 gives d.x = 4 and local x = 2.
    // A zero scale gives 0 instead of a division by zero.
    localPosition_ = {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
  }
  BumpTransform();
}

void SceneObject::SetRotation(Quat world) {
  localRotation_ = parent_ ? Normalize(parent_->rotation().Conjugate() * world) : Normalize(world);
  BumpTransform();
}

void SceneObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  BumpTransform();
}
void SceneObject::SetLocalRotation(Quat q) {
  localRotation_ = Normalize(q);
  BumpTransform();
}
void SceneObject::SetLocalScale(Vec3 s) {
  localScale_ = s;
  BumpTransform();
}

void SceneObject::SetPoseFromPhysics(Vec3 world, Quat rot) {
  // The physics owns this pose; keep the version so the bridge does not push it back.
  uint32_t v = transformVersion_;
  // Both setters raise the version; only this object's own number is put back below. The children
  // keep their raised ones, because their world pose moved too.
  SetPosition(world);
  SetRotation(rot);
  transformVersion_ = v;
  for (auto* c : children_) c->BumpTransform();
}

Mat4 SceneObject::WorldMatrix() const {
  Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->WorldMatrix() * local : local;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
  component->object_ = this;
  components_.push_back(std::move(component));
}

void SceneObject::Destroy() {
  if (destroyPending_) return;
  destroyPending_ = true;
  host_->OnDestroyRequested(*this);
}

}  // namespace bp
