// The saved-progress store: the in-memory typed map with its dirty keys, in front of the file
// and its writer thread.
#include "engine/store/SavedProgress.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "engine/Log.hpp"
#include "engine/XdgPaths.hpp"
#include "engine/store/ProgressFile.hpp"
#include "engine/store/ProgressWriter.hpp"

namespace bp {

// A store starts with no entries and no writer, and stays in memory only unless Open attaches a
// writer. The log is held by reference, so it must outlive the store, whose destructor may still
// log.
SavedProgress::SavedProgress(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

// The flush comes first because it needs the writer to take the last dirty keys and to pass on its
// reports; destroying the writer then joins its thread.
SavedProgress::~SavedProgress() {
  if (!writer_) return;
  Flush();
  writer_.reset();  // checkpoints and closes the file
}

std::string SavedProgress::DefaultPath() {
  return XdgFile("XDG_DATA_HOME", ".local/share", "progress.db");
}

std::unique_ptr<SavedProgress> SavedProgress::Open(const std::string& path, Log& log) {
  std::unique_ptr<SavedProgress> store(new SavedProgress(path, log));
  if (path == ":memory:") return store;
  ProgressFile::Opening o = ProgressFile::Open(path);
  // An error does not end the open: whatever values came back are still used, and whether the run
  // is persistent depends only on o.file below.
  if (!o.error.empty()) log.Error(o.error);
  store->values_ = std::move(o.values);
  // The writer takes sole ownership of the file and starts its thread at once. The map stays on
  // this side; the writer is only given copies of entries.
  if (o.file) store->writer_ = std::make_unique<ProgressWriter>(std::move(o.file));
  return store;
}

std::unique_ptr<SavedProgress> SavedProgress::OpenReadOnly(const std::string& path, Log& log,
                                                           bool& ok) {
  std::unique_ptr<SavedProgress> store(new SavedProgress(path, log));
  ProgressFile::Opening o = ProgressFile::OpenReadOnly(path);
  ok = o.error.empty();
  if (!ok) log.Error(o.error);
  store->values_ = std::move(o.values);
  return store;
}

SavedProgress::Entry* SavedProgress::Find(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// Looks the key up first, so a string is built only when the key is not yet in the set.
void SavedProgress::MarkDirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

int32_t SavedProgress::GetInt(std::string_view key) {
  Entry* e = Find(key);
  if (!e) return 0;
  if (e->type != Type::Int) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds a float, read as int");
    return 0;
  }
  return e->i;
}

void SavedProgress::SetInt(std::string_view key, int32_t value) {
  Entry* e = Find(key);
  // A type mismatch leaves the stored value as it is; only Repair changes the type of an existing
  // key.
  if (e && e->type != Type::Int) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds a float, written as int");
    return;
  }
  // Only an existing key can be unchanged: a first write of 0 still creates the entry, so HasKey
  // turns true and the key gets saved.
  if (e && e->i == value) return;
  if (e)
    e->i = value;
  else
    values_.emplace(std::string(key), Entry{std::string(key), Type::Int, value, 0});
  MarkDirty(key);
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
  // Compare bit patterns: a NaN written every frame is no change, and -0.0 is kept as written.
  if (e && std::bit_cast<uint32_t>(e->f) == std::bit_cast<uint32_t>(value)) return;
  if (e)
    e->f = value;
  else
    values_.emplace(std::string(key), Entry{std::string(key), Type::Float, 0, value});
  MarkDirty(key);
}

bool SavedProgress::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// Needs a writer; both callers return early when there is none.
void SavedProgress::Say() {
  for (auto& m : writer_->TakeMessages()) log_.Write(m.level, m.text);
}

void SavedProgress::Commit() {
  if (!writer_) {
    dirty_.clear();
    return;
  }
  // The dirty set can be cleared right after the hand-over, since the writer keeps the entries of
  // a failed commit and retries them.
  if (!dirty_.empty()) {
    HandOver();
    dirty_.clear();
  }
  // Runs even when nothing was dirty, because a report on an earlier frame's commit may arrive
  // only now.
  Say();
}

void SavedProgress::HandOver() {
  writer_->HandOver(
      [this](std::vector<Entry>& pending) {
        // Frames that come while the writer is busy replace the pending values of their keys,
        // so the batch stays as small as the set of keys changed.
        for (auto& key : dirty_) {
          // The lookup cannot miss: a key is marked dirty only once it is in the map, and entries
          // are never erased.
          const Entry& e = values_.find(key)->second;
          // With a=1 still pending and a=2, b=3 dirty, the batch becomes a=2, b=3. This runs under
          // the writer's mutex.
          auto it = std::find_if(pending.begin(), pending.end(),
                                 [&](const Entry& p) { return p.key == key; });
          if (it == pending.end())
            pending.push_back(e);
          else
            *it = e;
        }
      });
}

void SavedProgress::Checkpoint() {
  // Hands over before asking, so the pass that sees the request has these entries already or takes
  // them along, and writes before it checkpoints.
  Commit();
  if (writer_) writer_->RequestCheckpoint();
}

bool SavedProgress::Flush() {
  if (!writer_) {
    dirty_.clear();
    return true;
  }
  // Goes on even with nothing dirty, because the writer's Flush also retries what failed before.
  // On false, the entries stay with the writer for another try.
  HandOver();
  dirty_.clear();
  bool ok = writer_->Flush();
  Say();
  return ok;
}

void SavedProgress::SetJournal(std::function<void(const std::vector<Entry>&)> before,
                               std::function<void(bool)> after) {
  if (writer_) writer_->SetJournal({std::move(before), std::move(after)});
}

std::vector<SavedProgress::Entry> SavedProgress::All() const {
  std::vector<Entry> out;
  for (auto& [k, e] : values_) out.push_back(e);
  return out;
}

namespace {

std::string Text(const SavedProgress::Entry& e) {
  if (e.type == SavedProgress::Type::Int) return "int " + std::to_string(e.i);
  char b[32];
  // Nine significant digits identify any 32-bit float exactly; 0.1f prints as 0.100000001.
  std::snprintf(b, sizeof b, "float %.9g", double(e.f));
  return b;
}

}  // namespace

int SavedProgress::Repair(std::span<const ProgressRule> rules) {
  int repaired = 0;
  for (const ProgressRule& r : rules) {
    auto it = values_.find(r.name);
    if (it == values_.end()) continue;
    const ProgressRule* rule = &r;
    const std::string& key = it->first;
    Entry& e = it->second;
    double v = e.type == Type::Int ? double(e.i) : double(e.f);
    // A NaN fails both comparisons and so is repaired, to the minimum. A float 2.5 under an int
    // rule of 0 to 10 is in range but fails the type test.
    if (e.type == rule->type && v >= rule->min && v <= rule->max) continue;  // -0.0 included
    Entry fixed = e;
    if (std::isnan(v)) v = rule->min;
    // Clamping comes before rounding, so a huge or infinite float never reaches lround. Under an
    // int rule of 0 to 10, 12.7 becomes 10 and 2.5 becomes 3, as lround takes halves away from
    // zero.
    v = std::fmin(std::fmax(v, rule->min), rule->max);
    fixed.type = rule->type;
    if (rule->type == Type::Int) {
      fixed.i = int32_t(std::lround(v));
      fixed.f = 0;
    } else {
      fixed.f = float(v);
      fixed.i = 0;
    }
    // Int bounds go through int64_t to print without decimals; substr(6) drops the "float " that
    // Text puts in front.
    std::string range = rule->type == Type::Int
                            ? std::to_string(int64_t(rule->min)) + " to " + std::to_string(int64_t(rule->max))
                            : Text({"", Type::Float, 0, float(rule->min)}).substr(6) + " to " +
                                  Text({"", Type::Float, 0, float(rule->max)}).substr(6);
    log_.Warning("saved progress: key \"" + key + "\" held " + Text(e) + " (expected " +
                 (rule->type == Type::Int ? "an int" : "a float") + " from " + range +
                 "); repaired to " + Text(fixed));
    // Replaced only after the warning, which still shows the old value. The new one reaches the
    // writer with the next Commit or Flush.
    e = fixed;
    MarkDirty(key);
    ++repaired;
  }
  return repaired;
}

}  // namespace bp
