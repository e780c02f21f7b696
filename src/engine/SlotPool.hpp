// Slots with generation numbers: the one storage behind scene objects (ObjectHandle) and
// physics bodies (BodyId). A handle is a slot index plus the generation the slot had when the
// value went in; freeing a slot moves its generation on, so every old handle to it tests null.
// Slot 0 is never used: a default handle {0, 0} names nothing.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace bp {

template <class T, class Handle>
class SlotPool {
 public:
  SlotPool() { entries_.emplace_back(); }

  // Puts a value into a free slot (the most recently freed first) and names it.
  Handle Add(T value) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = uint32_t(entries_.size());
      entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.value = std::move(value);
    e.used = true;
    ++live_;
    return {index, e.generation};
  }

  // Frees the slot and hands its value back; every handle to it already tests null while the
  // caller destroys the value. A stale handle frees nothing and gives back T{}.
  T Take(Handle h) {
    if (!Get(h)) return T{};
    Entry& e = entries_[h.index];
    if (++e.generation == 0) e.generation = 1;
    e.used = false;
    free_.push_back(h.index);
    --live_;
    return std::exchange(e.value, T{});
  }

  T* Get(Handle h) {
    if (h.index == 0 || h.index >= entries_.size()) return nullptr;
    Entry& e = entries_[h.index];
    return e.used && e.generation == h.generation ? &e.value : nullptr;
  }
  const T* Get(Handle h) const { return const_cast<SlotPool*>(this)->Get(h); }

  // By slot index, for tables that keep indexes of live slots (contact pairs).
  T& operator[](uint32_t index) { return entries_[index].value; }
  const T& operator[](uint32_t index) const { return entries_[index].value; }
  Handle HandleAt(uint32_t index) const { return {index, entries_[index].generation}; }
  bool Used(uint32_t index) const { return index < entries_.size() && entries_[index].used; }

  uint32_t Capacity() const { return uint32_t(entries_.size()); }  // slot indexes are below
  size_t Live() const { return live_; }

  // Every live value, by slot index.
  template <class F>
  void ForEach(F&& fn) {
    for (uint32_t i = 1; i < entries_.size(); ++i)
      if (entries_[i].used) fn(HandleAt(i), entries_[i].value);
  }

 private:
  struct Entry {
    T value{};
    uint32_t generation = 1;
    bool used = false;
  };
  std::vector<Entry> entries_;
  std::vector<uint32_t> free_;
  size_t live_ = 0;
};

}  // namespace bp
