#include "engine/ObjectTable.hpp"

namespace bp {

SceneObject* Resolve(const ObjectTable* table, ObjectHandle handle) {
  return table ? table->Get(handle) : nullptr;
}

ObjectHandle ObjectTable::Add(std::unique_ptr<SceneObject> object) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = uint32_t(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s.object = std::move(object);
  ObjectHandle h{index, s.generation};
  order_.push_back(h);
  ++live_;
  return h;
}

void ObjectTable::Remove(ObjectHandle h) {
  if (h.index == 0 || h.index >= slots_.size()) return;
  Slot& s = slots_[h.index];
  if (s.generation != h.generation || !s.object) return;
  // Bump first, so that handles held by the dying object's own components already test null.
  ++s.generation;
  auto dying = std::move(s.object);
  free_.push_back(h.index);
  --live_;
  dying.reset();
}

SceneObject* ObjectTable::Get(ObjectHandle h) const {
  if (h.index == 0 || h.index >= slots_.size()) return nullptr;
  const Slot& s = slots_[h.index];
  return s.generation == h.generation ? s.object.get() : nullptr;
}

void ObjectTable::CompactOrder() {
  std::erase_if(order_, [this](ObjectHandle h) { return Get(h) == nullptr; });
}

}  // namespace bp
