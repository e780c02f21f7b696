// A node of a loaded scene: name, tag, active flag, parent and children, transform and
// components. Scripts reach objects through Ref handles (Ref.hpp), never raw pointers kept
// across frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Components.hpp"
#include "engine/Math.hpp"
#include "engine/Ref.hpp"

namespace bp {

class Host;
class Behaviour;

class SceneObject {
 public:
  // --- identity
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  ObjectHandle handle() const { return handle_; }
  Ref<SceneObject> ref() const;
  std::string Path() const;                     // "Root/Child/Grandchild"
  int sceneId() const { return sceneId_; }
  uint64_t creationSerial() const { return serial_; }  // grows with every object created

  // --- active flag
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;               // this and every parent active
  void SetActive(bool active);                  // scripts below start or stop accordingly
  void InitActive(bool active) { activeSelf_ = active; }  // loaders, before anything runs

  // --- hierarchy
  SceneObject* parent() const { return parent_; }
  const std::vector<SceneObject*>& children() const { return children_; }
  SceneObject* GetChild(int index) const;       // null when out of range
  SceneObject* FindChild(std::string_view name) const;

  // --- transform: world space unless named local
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  Mat4 WorldMatrix() const;
  uint32_t transformVersion() const { return transformVersion_; }  // bumps on every set
  void SetPoseFromPhysics(Vec3 world, Quat rotation);  // the physics step moving a body

  // --- components
  template <class T>
  T* Get() const {
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetAll() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = As<T>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  static T* As(Component* c) {  // c as a T, or null
    if constexpr (requires { T::kKind; })
      return c->kind() == T::kKind ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  void Attach(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // --- lifetime
  void Destroy();                               // gone at the end of the frame, with children
  bool destroyPending() const { return destroyPending_; }
  Host& host() const { return *host_; }

  SceneObject(Host& host, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

 private:
  friend class Host;
  friend class SceneLoader;
  friend class ObjectTable;
  void SetParent(SceneObject* parent);
  void BumpTransform();

  Host* host_;
  std::string name_;
  std::string tag_ = "Untagged";
  ObjectHandle handle_{};
  uint64_t serial_ = 0;
  int sceneId_ = 0;
  bool activeSelf_ = true;
  bool destroyPending_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  uint32_t transformVersion_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Ref<T>::get() const {
  SceneObject* o = Resolve(table_, handle_);
  if (!o) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>) {
    return o;
  } else {
    return o->template Get<T>();
  }
}

}  // namespace bp
