// The saved-progress store: an in-memory map in front of a SQLite file.
//
// File: one table, progress(key, type, value). An int is stored as itself, a float as its
// IEEE-754 bit pattern (0 ... 2^32-1), so every float comes back bit for bit (-0.0 included;
// SQLite would turn a NaN REAL into NULL and may store whole REALs as integers). The header
// carries the game's application id and the schema version, so a foreign or future file is
// recognised instead of misread.
//
// Durability: WAL journal with synchronous=NORMAL. A commit is a write() into the WAL with no
// fsync, so the frame never waits for the disk. Once Commit() returns, the data is in the OS page
// cache: a killed or crashed process loses nothing committed. Only an OS crash or power cut can
// lose the commits since the last checkpoint (the file itself stays consistent). FULL would fsync
// on every commit, milliseconds on ordinary disks, in the middle of a frame.
//
// Checkpoints: SQLite's automatic checkpoint folds the WAL into the file inside whichever commit
// crosses the threshold, a stall of ~10 ms. It is off; Checkpoint() does it at scene switches,
// where the load hides it, and closing the store does it at quit. Between checkpoints the WAL
// grows by one 1 KB page per frame that changed something.
#include "engine/store/SavedProgress.hpp"

#include "engine/XdgPaths.hpp"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/Log.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kApplicationId = 0x42505350;  // "BPSP" in the file header
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE progress("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float')),"
    " value INTEGER NOT NULL"  // int: the value; float: its bit pattern
    ") STRICT, WITHOUT ROWID";

// What to do when a file cannot be used.
enum class Failure {
  None,
  Unusable,     // not a store of ours, damaged or unreadable: move it aside, start fresh
  InUse,        // another process holds it: leave it alone, work in memory
  ReadOnly,     // readable but not writable: keep what it holds, work in memory
  Unwritable,   // a writable file whose own header refuses writes: keep its keys in a fresh file
  CannotCreate  // no file could be made at the path: work in memory
};

Failure Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::InUse;
    case SQLITE_READONLY: return Failure::ReadOnly;
    case SQLITE_FULL:
    case SQLITE_NOMEM: return Failure::CannotCreate;
    default: return Failure::Unusable;
  }
}

// Text from the file, made safe for one log line.
std::string Printable(std::string_view text, size_t kMax = 40) {
  std::string out;
  for (char c : text.substr(0, kMax)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
  if (text.size() > kMax) out += "...";
  return out;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Moves path and its journal files to an unused "<path>.corrupt-<time>[-n]" name.
bool MoveAside(const std::string& path, std::string& moved, std::string& error) {
  static constexpr const char* kSuffixes[] = {"", "-wal", "-shm", "-journal"};
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp;
  for (int n = 1;; ++n) {
    moved = n == 1 ? base : base + "-" + std::to_string(n);
    bool taken = false;
    for (const char* s : kSuffixes) taken = taken || Exists(moved + s);
    if (!taken) break;
    if (n == 1000) {
      error = "no free name next to it";
      return false;
    }
  }
  for (const char* s : kSuffixes) {
    if (!Exists(path + s)) continue;
    std::error_code ec;
    fs::rename(path + s, moved + s, ec);
    if (ec) {
      error = "renaming " + path + s + ": " + ec.message();
      return false;
    }
  }
  return true;
}

// The open file and its statements, prepared once and reused by every commit.
struct Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;

  Connection() = default;
  Connection(Connection&& other) noexcept { Swap(other); }
  Connection& operator=(Connection&& other) noexcept {
    Connection old(std::move(*this));
    Swap(other);
    return *this;
  }
  ~Connection() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }
  void Swap(Connection& o) {
    std::swap(db, o.db);
    std::swap(begin, o.begin);
    std::swap(commit, o.commit);
    std::swap(rollback, o.rollback);
    std::swap(upsert, o.upsert);
  }
  std::string Error() const { return sqlite3_errmsg(db); }

  // Runs a statement to completion; returns an SQLite result code.
  static int Run(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  }
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  int Prepare(const char* sql, sqlite3_stmt** s) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr);
  }
  // Reads a one-number pragma or query.
  int QueryInt(const char* sql, int64_t& out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(s, 0);
        rc = SQLITE_OK;
      }
    }
    sqlite3_finalize(s);
    return rc;
  }
};

using Values = std::map<std::string, SavedProgress::Entry, std::less<>>;

struct Attempt {
  Connection conn;  // open on success
  Failure failure = Failure::None;
  std::string reason;
  Values values;
  bool Fail(Failure f, std::string why) {
    failure = f;
    reason = std::move(why);
    conn = Connection();
    return false;
  }
};

// SQLite's quick check of the whole file; false with the reason when it finds damage.
bool Intact(Connection& db, Attempt& a) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db.db, "PRAGMA quick_check", -1, &s, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    std::string_view result = text ? text : "";
    if (result != "ok") {
      if (result.starts_with("*** in database main ***\n")) result.remove_prefix(25);
      std::string what = "damaged: " + Printable(result, 100);
      sqlite3_finalize(s);
      return a.Fail(Failure::Unusable, what);
    }
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_OK) return a.Fail(Classify(rc), db.Error());
  return true;
}

// Checks the file and reads every key; an empty database gets the table.
bool Load(Connection& db, bool readOnly, Attempt& a) {
  int64_t appId = 0, version = 0, tables = 0;
  int rc = db.QueryInt("PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = db.QueryInt("PRAGMA user_version", version);
  if (rc == SQLITE_OK) rc = db.QueryInt("SELECT count(*) FROM sqlite_schema", tables);
  if (rc != SQLITE_OK) return a.Fail(Classify(rc), db.Error());

  if (appId == 0 && version == 0 && tables == 0) {
    // Empty, or a damaged file that only looks empty: made into a store, its damage would
    // surface at the next open and cost this run's progress.
    if (!Intact(db, a)) return false;
    if (readOnly) return true;
    // A new file: small pages keep each commit's WAL frame small.
    std::string create = std::string("PRAGMA page_size = 1024; BEGIN IMMEDIATE;") +
                         "PRAGMA application_id = " + std::to_string(kApplicationId) + ";" +
                         "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";" +
                         kCreateTable + "; COMMIT;";
    rc = db.Exec(create.c_str());
    if (rc != SQLITE_OK) {
      Failure f = Classify(rc);
      return a.Fail(f == Failure::Unusable ? Failure::CannotCreate : f, db.Error());
    }
    return true;
  }
  if (appId != kApplicationId)
    return a.Fail(Failure::Unusable, "not a saved-progress file of this game (application id " +
                                         std::to_string(appId) + ")");
  if (version != kSchemaVersion)
    return a.Fail(Failure::Unusable, "unknown format version " + std::to_string(version));

  if (!Intact(db, a)) return false;

  sqlite3_stmt* s = nullptr;
  rc = sqlite3_prepare_v2(db.db, "SELECT key, type, value FROM progress", -1, &s, nullptr);
  if (rc != SQLITE_OK) return a.Fail(Classify(rc), "wrong table layout: " + db.Error());
  std::string bad;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
      bad = "a key that is not text";
      break;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                    size_t(sqlite3_column_bytes(s, 0)));
    std::string where = "key \"" + Printable(key) + "\": ";
    std::string type;
    if (sqlite3_column_type(s, 1) == SQLITE_TEXT)
      type.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)),
                  size_t(sqlite3_column_bytes(s, 1)));
    if (type != "int" && type != "float") {
      bad = where + "unknown type \"" + Printable(type) + "\"";
      break;
    }
    if (sqlite3_column_type(s, 2) != SQLITE_INTEGER) {
      bad = where + (sqlite3_column_type(s, 2) == SQLITE_NULL ? "no value" : "value is not an integer");
      break;
    }
    int64_t v = sqlite3_column_int64(s, 2);
    SavedProgress::Entry e{key, SavedProgress::Type::Int};
    if (type == "int") {
      if (v < INT32_MIN || v > INT32_MAX) {
        bad = where + "int value " + std::to_string(v) + " is out of range";
        break;
      }
      e.i = int32_t(v);
    } else {
      if (v < 0 || v > int64_t(UINT32_MAX)) {
        bad = where + "float bit pattern " + std::to_string(v) + " is out of range";
        break;
      }
      e.type = SavedProgress::Type::Float;
      e.f = std::bit_cast<float>(uint32_t(v));
    }
    a.values.emplace(std::move(key), std::move(e));
  }
  sqlite3_finalize(s);
  if (!bad.empty()) return a.Fail(Failure::Unusable, bad);
  if (rc != SQLITE_DONE) return a.Fail(Classify(rc), db.Error());
  return true;
}

// Opens the file at path, checks it, reads every key and readies it for commits.
Attempt TryOpen(const std::string& path) {
  Attempt a;
  Connection& db = a.conn;
  int rc = sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    a.Fail(Classify(rc), db.db ? db.Error() : sqlite3_errstr(rc));
    return a;
  }
  // Until the file is known good, closing must not write into it.
  sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db.db, 1000);
  bool readOnly = sqlite3_db_readonly(db.db, "main") == 1;
  if (!Load(db, readOnly, a)) return a;
  if (readOnly) {
    a.Fail(Failure::ReadOnly, "the file is read-only");
    return a;
  }

  sqlite3_stmt* mode = nullptr;
  std::string journal;
  rc = sqlite3_prepare_v2(db.db, "PRAGMA journal_mode = WAL", -1, &mode, nullptr);
  if (rc == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW)
    journal = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
  sqlite3_finalize(mode);
  if (journal != "wal") {
    a.Fail(Failure::CannotCreate, "cannot use a WAL journal here: " + db.Error());
    return a;
  }
  rc = db.Exec("PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;");
  if (rc == SQLITE_OK) rc = db.Prepare("BEGIN IMMEDIATE", &db.begin);
  if (rc == SQLITE_OK) rc = db.Prepare("COMMIT", &db.commit);
  if (rc == SQLITE_OK) rc = db.Prepare("ROLLBACK", &db.rollback);
  if (rc == SQLITE_OK)
    rc = db.Prepare(
        "INSERT INTO progress(key, type, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
        &db.upsert);
  if (rc != SQLITE_OK) {
    a.Fail(Classify(rc), db.Error());
    return a;
  }
  // A file can read well and still refuse every write (a damaged header): find out now, not at
  // the first commit, or nothing of this run would be saved. Rewriting the header's own schema
  // version touches a page; the rollback leaves the file as it was.
  std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  rc = db.Exec(probe.c_str());
  if (rc == SQLITE_OK) rc = Connection::Run(db.rollback);
  if (rc != SQLITE_OK) {
    std::string why = db.Error();
    if (!sqlite3_get_autocommit(db.db)) Connection::Run(db.rollback);
    a.Fail((rc & 0xff) == SQLITE_READONLY ? Failure::Unwritable : Classify(rc),
           "it takes no writes: " + why);
    return a;
  }
  // A commit never waits for a lock: if another process holds one, the keys stay dirty and
  // the next frame retries.
  sqlite3_busy_timeout(db.db, 0);
  sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return a;
}

}  // namespace

struct SavedProgress::Db {
  Connection conn;
  bool failing = false;  // the last commit failed and was logged; stay quiet until one succeeds
};

SavedProgress::SavedProgress(std::string path, Log& log) : path_(std::move(path)), log_(log) {}

SavedProgress::~SavedProgress() { Commit(); }

std::string SavedProgress::DefaultPath() {
  return XdgFile("XDG_DATA_HOME", ".local/share", "progress.db");
}

std::unique_ptr<SavedProgress> SavedProgress::Open(const std::string& path, Log& log) {
  std::unique_ptr<SavedProgress> store(new SavedProgress(path, log));
  if (path == ":memory:") return store;
  const std::string memoryOnly = "; progress of this run is kept in memory only";

  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      log.Error("saved progress: cannot create folder " + parent.string() + " (" + ec.message() +
                ")" + memoryOnly);
      return store;
    }
  }

  bool existed = Exists(path);
  Attempt a = TryOpen(path);
  Values kept;  // the checked keys of a file that refused writes, for the fresh one
  if ((a.failure == Failure::Unusable || a.failure == Failure::Unwritable) && existed) {
    if (a.failure == Failure::Unwritable) kept = std::move(a.values);
    std::string moved, error;
    if (!MoveAside(path, moved, error)) {
      store->values_ = std::move(kept);
      log.Error("saved progress: " + path + " is unusable (" + a.reason +
                ") and could not be moved aside (" + error + ")" + memoryOnly);
      return store;
    }
    log.Error("saved progress: " + path + " is unusable (" + a.reason + "); moved it to " +
              moved + " and started a fresh store" +
              (kept.empty() ? std::string() : " with its " + std::to_string(kept.size()) + " keys"));
    a = TryOpen(path);
  }
  switch (a.failure) {
    case Failure::None:
      store->values_ = std::move(a.values);
      store->db_.reset(new Db{std::move(a.conn)});
      if (!kept.empty()) {
        store->values_ = std::move(kept);
        for (auto& [key, e] : store->values_) store->dirty_.insert(key);
        store->Commit();
      }
      break;
    case Failure::Unwritable:  // a fresh file that refuses writes: as good as read-only
    case Failure::ReadOnly:
      store->values_ = std::move(a.values);  // what the file holds, checked
      log.Error("saved progress: " + path + " cannot be written (" + a.reason + ")" + memoryOnly);
      break;
    case Failure::InUse:
      log.Error("saved progress: " + path + " is in use by another process (" + a.reason + ")" +
                memoryOnly);
      break;
    case Failure::CannotCreate:
      store->values_ = std::move(a.values);  // empty, or checked values of a file we cannot set up
      log.Error("saved progress: cannot save to " + path + " (" + a.reason + ")" + memoryOnly);
      break;
    case Failure::Unusable:
      log.Error("saved progress: cannot save to " + path + " (" + a.reason + ")" + memoryOnly);
      break;
  }
  if (!kept.empty() && !store->db_) store->values_ = std::move(kept);  // at least for this run
  return store;
}

SavedProgress::Entry* SavedProgress::Find(std::string_view key) {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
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
  if (e && e->type != Type::Int) {
    log_.Error("saved progress: key \"" + std::string(key) + "\" holds a float, written as int");
    return;
  }
  if (e && e->i == value) return;
  if (e)
    e->i = value;
  else
    values_.emplace(std::string(key), Entry{std::string(key), Type::Int, value, 0});
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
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
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

bool SavedProgress::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

bool SavedProgress::Commit() {
  if (dirty_.empty()) return true;
  if (!db_) {
    dirty_.clear();
    return true;
  }
  if (beforeCommit) {
    std::vector<Entry> changed;
    for (auto& key : dirty_) changed.push_back(values_.find(key)->second);
    beforeCommit(changed);
  }
  Connection& db = db_->conn;
  int rc = Connection::Run(db.begin);
  for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
    const Entry& e = values_.find(*it)->second;
    bool isInt = e.type == Type::Int;
    sqlite3_bind_text(db.upsert, 1, it->data(), int(it->size()), SQLITE_STATIC);
    sqlite3_bind_text(db.upsert, 2, isInt ? "int" : "float", -1, SQLITE_STATIC);
    sqlite3_bind_int64(db.upsert, 3, isInt ? int64_t(e.i) : int64_t(std::bit_cast<uint32_t>(e.f)));
    rc = Connection::Run(db.upsert);
  }
  sqlite3_clear_bindings(db.upsert);  // the bound keys belong to dirty_
  if (rc == SQLITE_OK) rc = Connection::Run(db.commit);
  if (rc == SQLITE_OK) {
    dirty_.clear();
    if (db_->failing) log_.Info("saved progress: saving to " + path_ + " works again");
    db_->failing = false;
    return true;
  }
  std::string why = db.Error();
  if (!sqlite3_get_autocommit(db.db)) Connection::Run(db.rollback);
  if (!db_->failing)
    log_.Error("saved progress: could not save " + std::to_string(dirty_.size()) +
               " changed keys to " + path_ + " (" + why + "); retrying at the next commit");
  db_->failing = true;
  return false;
}

void SavedProgress::Checkpoint() {
  Commit();
  if (!db_) return;
  int rc = sqlite3_wal_checkpoint_v2(db_->conn.db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy means another process reads the file; the next checkpoint catches up.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    log_.Warning("saved progress: checkpoint of " + path_ + " failed (" + db_->conn.Error() + ")");
}

std::vector<SavedProgress::Entry> SavedProgress::All() const {
  std::vector<Entry> out;
  for (auto& [k, e] : values_) out.push_back(e);
  return out;
}

}  // namespace bp
