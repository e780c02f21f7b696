// In-memory stand-in; the SQLite-backed store replaces this file.
#include "platform/SavedProgress.hpp"

#include "platform/Log.hpp"

namespace bp {

struct SavedProgress::Db {};

SavedProgress::SavedProgress(std::string path, Log& log) : path_(std::move(path)), log_(log) {}
SavedProgress::~SavedProgress() = default;

std::unique_ptr<SavedProgress> SavedProgress::Open(const std::string& path, Log& log) {
  return std::unique_ptr<SavedProgress>(new SavedProgress(path, log));
}

// Null for an absent key; otherwise it points into values_, so a change made through it reaches
// the store without marking the key in dirty_.
SavedProgress::Entry* SavedProgress::Find(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

int32_t SavedProgress::GetInt(std::string_view key) {
  Entry* e = Find(key);
  // An absent key reads as 0 and logs nothing; a type mismatch also reads as 0 but is logged.
  if (!e) return 0;
  if (e->type != Type::Int) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds a float, read as int");
    return 0;
  }
  return e->i;
}

void SavedProgress::SetInt(std::string_view key, int32_t value) {
  Entry* e = Find(key);
  // An existing key keeps its type: a write of the other type is logged and dropped, leaving the
  // old value.
  if (e && e->type != Type::Int) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds a float, written as int");
    return;
  }
  // An equal value is not marked as changed, but writing 0 to an absent key does store it, so
  // HasKey then returns true.
  if (e && e->i == value) return;
  values_[std::string(key)] = Entry{std::string(key), Type::Int, value, 0};
  dirty_.emplace(key);
}

float SavedProgress::GetFloat(std::string_view key) {
  Entry* e = Find(key);
  if (!e) return 0;
  if (e->type != Type::Float) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds an int, read as float");
    return 0;
  }
  return e->f;
}

void SavedProgress::SetFloat(std::string_view key, float value) {
  Entry* e = Find(key);
  if (e && e->type != Type::Float) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds an int, written as float");
    return;
  }
  // NaN never equals itself, so writing it again marks the key as changed each time.
  if (e && e->f == value) return;
  values_[std::string(key)] = Entry{std::string(key), Type::Float, 0, value};
  dirty_.emplace(key);
}

bool SavedProgress::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool SavedProgress::Commit() {
  dirty_.clear();
  return true;
}

void SavedProgress::Checkpoint() {}

// The entries are copies, so a caller can write to the store while walking the list.
std::vector<SavedProgress::Entry> SavedProgress::All() const {
  std::vector<Entry> out;
  for (auto& [k, e] : values_) out.push_back(e);
  return out;
}

}  // namespace bp
