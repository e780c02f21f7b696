#include "engine/ObjectTable.hpp"

namespace bp {

SceneObject* Resolve(const ObjectTable* table, ObjectHandle handle) {
  return table ? table->Get(handle) : nullptr;
}

ObjectHandle ObjectTable::Add(std::unique_ptr<SceneObject> object) {
  object->serial_ = ++serial_;
  ObjectHandle h = pool_.Add(std::move(object));
  order_.push_back(h);
  return h;
}

void ObjectTable::Remove(ObjectHandle h) {
  // The slot is freed first, so handles held by the dying object's own components already
  // test null while it goes.
  pool_.Take(h).reset();
}

SceneObject* ObjectTable::Get(ObjectHandle h) const {
  auto* slot = pool_.Get(h);
  return slot ? slot->get() : nullptr;
}

void ObjectTable::CompactOrder() {
  std::erase_if(order_, [this](ObjectHandle h) { return Get(h) == nullptr; });
}

}  // namespace bp
