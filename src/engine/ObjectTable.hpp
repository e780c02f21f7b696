// Owns every live scene object in slots with generations, in creation order.
#pragma once

#include <memory>
#include <vector>

#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ObjectTable {
 public:
  ObjectHandle Add(std::unique_ptr<SceneObject> object);  // takes ownership
  void Remove(ObjectHandle handle);                        // the object is deleted; handles go null
  SceneObject* Get(ObjectHandle handle) const;             // null when stale or empty
  size_t Count() const { return live_; }

  // Every live object, in creation order.
  template <class F>
  void ForEach(F&& fn) const {
    for (auto h : order_)
      if (auto* o = Get(h)) fn(*o);
  }
  void CompactOrder();                                     // drop removed entries from the order

 private:
  struct Slot {
    std::unique_ptr<SceneObject> object;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_ = MakeSlots();  // slot 0 stays empty: handle {0, 0} is null
  static std::vector<Slot> MakeSlots() {
    std::vector<Slot> v;
    v.emplace_back();
    return v;
  }
  std::vector<uint32_t> free_;
  std::vector<ObjectHandle> order_;
  size_t live_ = 0;
};

}  // namespace bp
