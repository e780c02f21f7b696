// Owns every live scene object in slots with generations, in creation order.
#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"
#include "engine/SlotPool.hpp"

namespace bp {

class ObjectTable {
 public:
  ObjectHandle Add(std::unique_ptr<SceneObject> object);  // takes ownership
  void Remove(ObjectHandle handle);                        // the object is deleted; handles go null
  SceneObject* Get(ObjectHandle handle) const;             // null when stale or empty
  size_t Count() const { return pool_.Live(); }

  // Every live object, in creation order.
  template <class F>
  void ForEach(F&& fn) const {
    for (auto h : order_)
      if (auto* o = Get(h)) fn(*o);
  }
  void CompactOrder();                                     // drop removed entries from the order

 private:
  SlotPool<std::unique_ptr<SceneObject>, ObjectHandle> pool_;
  uint64_t serial_ = 0;
  std::vector<ObjectHandle> order_;  // creation order, with removed entries until compacted
};

}  // namespace bp
