// Handles to scene objects. A handle is an index plus a generation: once its object is
// destroyed (or goes with its scene) the slot's generation moves on and every handle to it
// tests null, so a script never reaches a dead object.
#pragma once

#include <cstdint>

namespace bp {

class SceneObject;
class ObjectTable;

struct ObjectHandle {
  uint32_t index = 0;       // 0 is never a live object
  uint32_t generation = 0;
  constexpr bool operator==(const ObjectHandle&) const = default;
  constexpr uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
  static constexpr ObjectHandle Unpack(uint64_t v) { return {uint32_t(v), uint32_t(v >> 32)}; }
};

// Resolves a handle through the table that owns the object; defined in ObjectTable.hpp.
SceneObject* Resolve(const ObjectTable* table, ObjectHandle handle);

// A reference to a scene object (T = SceneObject) or to a component of one (T = Slider...).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(const ObjectTable* table, ObjectHandle handle) : table_(table), handle_(handle) {}

  T* get() const;                                  // null once the object is gone
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectHandle handle() const { return handle_; }
  const ObjectTable* table() const { return table_; }
  SceneObject* object() const { return Resolve(table_, handle_); }  // the object itself

 private:
  const ObjectTable* table_ = nullptr;
  ObjectHandle handle_{};
};

}  // namespace bp
