// The persistent key/value store of saved progress: 32-bit ints and floats under text keys.
// Reads and writes are map operations; changed keys are committed to a SQLite file in one
// transaction at the end of the frame that changed them (see Commit).
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/StoreKey.hpp"

namespace bp {

class Log;

class SavedProgress {
 public:
  enum class Type { Int, Float };
  struct Entry {
    std::string key;
    Type type;
    int32_t i = 0;
    float f = 0;
  };

  // Opens (or creates) the store at path, creating missing folders; ":memory:" keeps everything
  // in memory. A corrupt or unreadable file is moved aside to "<path>.corrupt-<time>", one error
  // line is logged, and the store starts empty. If nothing can be written at the path, an error
  // is logged and the store works in memory for this run. Never fails.
  static std::unique_ptr<SavedProgress> Open(const std::string& path, Log& log);
  static std::string DefaultPath();  // $XDG_DATA_HOME/busparking/progress.db, else ~/.local/share/...
  ~SavedProgress();                  // commits what is dirty and closes the file

  int32_t GetInt(std::string_view key);               // 0 if never written
  void SetInt(std::string_view key, int32_t value);   // marks dirty only if changed
  float GetFloat(std::string_view key);               // 0.0 if never written
  void SetFloat(std::string_view key, float value);   // marks dirty only if changed
  bool HasKey(std::string_view key) const;            // whether the key was ever written

  // The same through a typed key: the value must be of the key's own type, exactly.
  int32_t Get(StoreKey<int32_t> key) { return GetInt(key.name); }
  float Get(StoreKey<float> key) { return GetFloat(key.name); }
  template <std::same_as<int32_t> V>
  void Set(StoreKey<int32_t> key, V value) { SetInt(key.name, value); }
  template <std::same_as<float> V>
  void Set(StoreKey<float> key, V value) { SetFloat(key.name, value); }
  template <class T>
  bool Has(StoreKey<T> key) const { return HasKey(key.name); }

  bool Commit();      // write dirty keys in one transaction; on failure they stay dirty (retry)
  void Checkpoint();  // commit, then fold the journal into the file (~1-3 ms): at scene switches
  bool HasDirty() const { return !dirty_.empty(); }
  std::vector<Entry> All() const; // every key, sorted
  const std::string& Path() const { return path_; }
  bool IsPersistent() const { return db_ != nullptr; }  // false: ":memory:" or a fallback

  // Called with the changed keys just before a commit writes them to the file (the monkey's
  // journal of committed values); never for a store kept in memory.
  std::function<void(const std::vector<Entry>&)> beforeCommit;

  SavedProgress(const SavedProgress&) = delete;
  SavedProgress& operator=(const SavedProgress&) = delete;

 private:
  struct Db;
  SavedProgress(std::string path, Log& log);
  Entry* Find(std::string_view key);

  std::string path_;
  Log& log_;
  std::map<std::string, Entry, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  std::unique_ptr<Db> db_;
};

}  // namespace bp
