// The persistent key/value store of saved progress, as scripts see it: 32-bit ints and floats
// under text keys, read and written as in-memory map operations. Changed keys are marked dirty;
// Commit, at the end of each frame, hands them to the writer thread (ProgressWriter), which
// commits them to the SQLite file (ProgressFile) without the frame ever waiting for the disk.
//
// Durability: a frame's writes are committed within 100 ms of its Commit (they then survive a
// kill of the game), and all of them before the store closes at quit (Flush).
//
//   Values ...... GetInt, SetInt, GetFloat, SetFloat, HasKey, All
//   Disk ........ Open, OpenReadOnly, Commit, Checkpoint, Flush, SetJournal
//   Repairs ..... Repair (with the types and ranges a game gives at start-up)
//   Typed ....... Get, Set, Has by StoreKey (the game's keys: game/state/ProgressKeys.hpp)
//
// The rest of src/engine/store/ (the only place SQLite is seen): ProgressFile (the file:
// open, checks, move-aside), ProgressWriter (the writer thread), ProgressValue, StoreKey.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/ProgressValue.hpp"
#include "engine/store/StoreKey.hpp"

namespace bp {

class Log;
class ProgressWriter;

class SavedProgress {
 public:
  using Type = ProgressType;
  using Entry = ProgressEntry;

  // Opens (or creates) the store at path, creating missing folders; ":memory:" keeps everything
  // in memory. A file proven damaged is moved aside to "<path>.corrupt-<time>", one error line
  // is logged, and the store starts empty. A file that cannot be used for any other reason is
  // left where it is: one error line names it and the reason, and the store works in memory for
  // this run with what could be read. Never fails.
  static std::unique_ptr<SavedProgress> Open(const std::string& path, Log& log);
  // The file's keys as they stand, without writing, creating or moving anything; a store in
  // memory. `ok` is false when the file could not be read (one error line says why).
  static std::unique_ptr<SavedProgress> OpenReadOnly(const std::string& path, Log& log, bool& ok);
  static std::string DefaultPath();  // $XDG_DATA_HOME/busparking/progress.db, else ~/.local/share/...
  ~SavedProgress();                  // commits everything and closes the file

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


  // Hands the dirty keys to the writer thread; never waits for the disk, only (rarely) for the
  // writer's swap of its batch, so the keys never wait for a next frame. The writer's reports
  // (a failed commit, once) are logged here.
  void Commit();
  // Commit, and have the writer fold the journal into the file after it (at scene switches).
  void Checkpoint();
  // Commit and wait until the writer has tried everything; true if it is all on disk.
  bool Flush();
  bool HasDirty() const { return !dirty_.empty(); }
  std::vector<Entry> All() const;  // every key, sorted
  const std::string& Path() const { return path_; }
  bool IsPersistent() const { return writer_ != nullptr; }  // false: ":memory:" or a fallback

  // Called on the writer thread around each commit: with the entries it writes just before, and
  // with whether it succeeded just after it returned (the monkey's journal). Never for a store
  // kept in memory.
  void SetJournal(std::function<void(const std::vector<Entry>&)> before,
                  std::function<void(bool committed)> after);

  // Brings stored values in line with the game's rules: a key stored with the other type is
  // read as its rule's type, and a value outside its range becomes the nearest one inside; one
  // warning each, and each repaired key is written back (so this happens once). Keys without a
  // rule are left alone. Returns how many keys were repaired.
  int Repair(std::span<const ProgressRule> rules);

  SavedProgress(const SavedProgress&) = delete;
  SavedProgress& operator=(const SavedProgress&) = delete;

 private:
  SavedProgress(std::string path, Log& log);
  Entry* Find(std::string_view key);
  void Say();  // logs what the writer reported
  void MarkDirty(std::string_view key);
  void HandOver();  // the dirty keys to the writer (waits only for its swap of the batch)

  std::string path_;
  Log& log_;
  std::map<std::string, Entry, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
  std::unique_ptr<ProgressWriter> writer_;
};

}  // namespace bp
