// The saved-progress file.
//
// Format: one table, progress(key, type, value). An int is stored as itself, a float as its
// IEEE-754 bit pattern (0 ... 2^32-1), so every float comes back bit for bit (-0.0 included;
// SQLite would turn a NaN REAL into NULL and may store whole REALs as integers). The header
// carries the game's application id and the schema version, so a foreign or future file is
// recognised instead of misread.
//
// Durability: WAL journal with synchronous=NORMAL. A commit is a write() into the WAL with no
// fsync: once it returns, the data is in the OS page cache and a killed or crashed process loses
// nothing of it. Only an OS crash or power cut can lose the commits since the last checkpoint
// (the file itself stays consistent). The automatic checkpoint is off; the store's writer
// thread checkpoints when asked (at scene switches) and every kCheckpointPages WAL pages.
#include "engine/store/ProgressFile.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace bp {

namespace fs = std::filesystem;

namespace {

constexpr int32_t kApplicationId = 0x42505350;  // "BPSP" in the file header
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE progress("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float')),"
    " value INTEGER NOT NULL"  // int: the value; float: its bit pattern
    ") STRICT, WITHOUT ROWID";

// What keeps a file from being used.
enum class Failure {
  None,
  Damaged,      // proven damaged or not ours: move it aside, start fresh
  Unwritable,   // reads well, but its own header refuses writes: keep its keys in a fresh file
  InUse,        // another process holds it
  ReadOnly,     // readable but not writable by us
  Unavailable   // anything else (I/O error, full disk, no permission, not a file): leave it
};

Failure Classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Failure::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Failure::InUse;
    case SQLITE_READONLY: return Failure::ReadOnly;
    default: return Failure::Unavailable;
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

// Why the thing at path cannot be a store file (it is not a regular file); empty when it can.
std::string NotAFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "" : std::strerror(errno);
  if (S_ISREG(st.st_mode)) return "";
  const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                     : S_ISFIFO(st.st_mode) ? "a FIFO"
                     : S_ISSOCK(st.st_mode) ? "a socket"
                                            : "a device";
  return std::string("it is ") + what + ", not a file";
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

// Runs a statement to completion; returns an SQLite result code.
int Run(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

}  // namespace

// The open database and its statements, prepared once and reused by every write.
struct ProgressFile::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;

  ~Connection() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }
  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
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
  int PrepareWrites() {
    int rc = Prepare("BEGIN IMMEDIATE", &begin);
    if (rc == SQLITE_OK) rc = Prepare("COMMIT", &commit);
    if (rc == SQLITE_OK) rc = Prepare("ROLLBACK", &rollback);
    if (rc == SQLITE_OK)
      rc = Prepare(
          "INSERT INTO progress(key, type, value) VALUES (?1, ?2, ?3) "
          "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
          &upsert);
    return rc;
  }
  // One transaction of upserts; rolled back whole on failure.
  int Write(const std::vector<ProgressEntry>& batch) {
    int rc = Run(begin);
    for (auto it = batch.begin(); rc == SQLITE_OK && it != batch.end(); ++it) {
      bool isInt = it->type == ProgressType::Int;
      sqlite3_bind_text(upsert, 1, it->key.data(), int(it->key.size()), SQLITE_STATIC);
      sqlite3_bind_text(upsert, 2, isInt ? "int" : "float", -1, SQLITE_STATIC);
      sqlite3_bind_int64(upsert, 3, isInt ? int64_t(it->i) : int64_t(std::bit_cast<uint32_t>(it->f)));
      rc = Run(upsert);
    }
    sqlite3_clear_bindings(upsert);  // the bound keys belong to the batch
    if (rc == SQLITE_OK) rc = Run(commit);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) Run(rollback);
    return rc;
  }
};

namespace {

using Connection = ProgressFile::Connection;

struct Attempt {
  std::unique_ptr<Connection> conn = std::make_unique<Connection>();
  Failure failure = Failure::None;
  std::string reason;
  ProgressValues values;
  bool Fail(Failure f, std::string why) {
    failure = f;
    reason = std::move(why);
    conn.reset();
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
      return a.Fail(Failure::Damaged, what);
    }
    rc = SQLITE_OK;
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_OK) return a.Fail(Classify(rc), db.Error());
  return true;
}

// Reads every row, each checked against the format.
bool ReadRows(Connection& db, Attempt& a) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db.db, "SELECT key, type, value FROM progress", -1, &s, nullptr);
  if (rc != SQLITE_OK) {
    // A plain error here is a schema that is not ours (no such table or column).
    Failure f = (rc & 0xff) == SQLITE_ERROR ? Failure::Damaged : Classify(rc);
    return a.Fail(f, (f == Failure::Damaged ? "wrong table layout: " : "") + db.Error());
  }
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
    ProgressEntry e{key, ProgressType::Int};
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
      e.type = ProgressType::Float;
      e.f = std::bit_cast<float>(uint32_t(v));
    }
    a.values.emplace(std::move(key), std::move(e));
  }
  sqlite3_finalize(s);
  if (!bad.empty()) return a.Fail(Failure::Damaged, bad);
  if (rc != SQLITE_DONE) return a.Fail(Classify(rc), db.Error());
  return true;
}

// Checks the file and reads every key; an empty database gets the table unless read-only.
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
      return a.Fail(f == Failure::Damaged ? f : Failure::Unavailable, db.Error());
    }
    return true;
  }
  if (appId != kApplicationId)
    return a.Fail(Failure::Damaged, "not a saved-progress file of this game (application id " +
                                        std::to_string(appId) + ")");
  if (version != kSchemaVersion)
    return a.Fail(Failure::Damaged, "unknown format version " + std::to_string(version));
  if (!Intact(db, a)) return false;
  return ReadRows(db, a);
}

// The file's header asks for a newer SQLite to write it (the write version byte): the file
// reads well but can never take a write from us.
bool HeaderRefusesWrites(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char header[20] = {};
  bool read = ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
  ::close(fd);
  return read && header[18] > 2 && header[19] <= 2;
}

// Opens the file at path, checks it, reads every key and readies it for writes.
Attempt TryOpen(const std::string& path) {
  Attempt a;
  if (std::string why = NotAFile(path); !why.empty()) {
    a.Fail(Failure::Unavailable, why);
    return a;
  }
  Connection& db = *a.conn;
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
    a.Fail(Failure::Unavailable, "cannot use a WAL journal here: " + db.Error());
    return a;
  }
  rc = db.Exec("PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 0;");
  if (rc == SQLITE_OK) rc = db.PrepareWrites();
  if (rc != SQLITE_OK) {
    a.Fail(Classify(rc), db.Error());
    return a;
  }
  // A file can read well and still refuse every write (a damaged header): find out now, not at
  // the first commit, or nothing of this run would be saved. Rewriting the header's own schema
  // version touches a page; the rollback leaves the file as it was.
  std::string probe = "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
  rc = db.Exec(probe.c_str());
  if (rc == SQLITE_OK) rc = Run(db.rollback);
  if (rc != SQLITE_OK) {
    std::string why = db.Error();
    if (!sqlite3_get_autocommit(db.db)) Run(db.rollback);
    bool header = (rc & 0xff) == SQLITE_READONLY && HeaderRefusesWrites(path);
    a.Fail(header ? Failure::Unwritable : Classify(rc), "it takes no writes: " + why);
    return a;
  }
  // The writer thread waits for nobody: if another process holds a lock, the write fails and
  // is retried.
  sqlite3_busy_timeout(db.db, 0);
  sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return a;
}

const char* const kMemoryOnly =
    "; progress of this run is kept in memory only, and the next start tries the file again";

}  // namespace

ProgressFile::ProgressFile(std::string path, std::unique_ptr<Connection> conn)
    : path_(std::move(path)), conn_(std::move(conn)) {}

ProgressFile::~ProgressFile() = default;

ProgressFile::Opening ProgressFile::Open(const std::string& path) {
  Opening out;
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
      out.error = "saved progress: cannot create folder " + parent.string() + " (" +
                  ec.message() + ")" + kMemoryOnly;
      return out;
    }
  }

  bool existed = Exists(path);
  Attempt a = TryOpen(path);
  ProgressValues kept;  // the checked keys of a file that refused writes, for the fresh one
  std::string movedNote;
  if ((a.failure == Failure::Damaged || a.failure == Failure::Unwritable) && existed) {
    if (a.failure == Failure::Unwritable) kept = std::move(a.values);
    std::string moved, error;
    if (!MoveAside(path, moved, error)) {
      out.values = std::move(kept);
      out.error = "saved progress: " + path + " is unusable (" + a.reason +
                  ") and could not be moved aside (" + error + ")" + kMemoryOnly;
      return out;
    }
    movedNote = "saved progress: " + path + " is unusable (" + a.reason + "); moved it to " +
                moved + " and started a fresh store" +
                (kept.empty() ? std::string() : " with its " + std::to_string(kept.size()) + " keys");
    a = TryOpen(path);
  }
  if (a.failure == Failure::None) {
    out.file.reset(new ProgressFile(path, std::move(a.conn)));
    out.values = std::move(a.values);
    out.error = movedNote;
    if (!kept.empty()) {
      std::vector<ProgressEntry> batch;
      for (auto& [key, e] : kept) batch.push_back(e);
      std::string why;
      if (!out.file->Write(batch, why)) out.error += " (they could not be written: " + why + ")";
      out.values = std::move(kept);
    }
    return out;
  }
  // What could be read is kept for this run: empty, or the checked keys of a file that cannot
  // be set up for writing.
  out.values = kept.empty() ? std::move(a.values) : std::move(kept);
  std::string left = existed && movedNote.empty() ? "; the file is left as it is" : "";
  switch (a.failure) {
    case Failure::Unwritable:  // a fresh file that refuses writes: as good as read-only
    case Failure::ReadOnly:
      out.error = "saved progress: " + path + " cannot be written (" + a.reason + ")" + left;
      break;
    case Failure::InUse:
      out.error = "saved progress: " + path + " is in use by another process (" + a.reason + ")" + left;
      break;
    default:
      out.error = "saved progress: cannot use " + path + " (" + a.reason + ")" + left;
      break;
  }
  out.error += kMemoryOnly;
  if (!movedNote.empty()) out.error = movedNote + "; but " + out.error.substr(16);
  return out;
}

ProgressFile::Opening ProgressFile::OpenReadOnly(const std::string& path) {
  Opening out;
  if (!Exists(path)) return out;
  Attempt a;
  if (std::string why = NotAFile(path); !why.empty()) a.Fail(Failure::Unavailable, why);
  if (a.failure == Failure::None) {
    Connection& db = *a.conn;
    int rc = sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
      a.Fail(Classify(rc), db.db ? db.Error() : sqlite3_errstr(rc));
    } else {
      sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      sqlite3_busy_timeout(db.db, 1000);
      Load(db, true, a);
    }
  }
  out.values = std::move(a.values);
  if (a.failure == Failure::Damaged)
    out.error = "saved progress: " + path + " is damaged (" + a.reason +
                "); left as it is, the game moves it aside at its next start";
  else if (a.failure != Failure::None)
    out.error = "saved progress: cannot read " + path + " (" + a.reason + ")";
  return out;
}

ProgressFile::ImageCheck ProgressFile::CheckImage(std::string_view bytes) {
  ImageCheck out;
  Attempt a;
  Connection& db = *a.conn;
  if (sqlite3_open_v2(":memory:", &db.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return out;
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
  if (!image) return out;
  if (!bytes.empty()) std::memcpy(image, bytes.data(), bytes.size());
  int rc = sqlite3_deserialize(db.db, "main", image, sqlite3_int64(bytes.size()),
                               sqlite3_int64(bytes.size()),
                               SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
  if (rc != SQLITE_OK) {
    a.Fail(Classify(rc), db.Error());
  } else if (Load(db, false, a)) {
    out.accepted = true;
    // A file in use takes a write and gives everything back.
    if (a.conn->PrepareWrites() == SQLITE_OK &&
        a.conn->Write({{"fuzz", ProgressType::Int, 12345, 0}}) == SQLITE_OK) {
      Attempt again;
      again.conn.reset(a.conn.release());
      if (ReadRows(*again.conn, again)) {
        ProgressValues want = a.values;
        want["fuzz"] = {"fuzz", ProgressType::Int, 12345, 0};
        out.writeReadBack = again.values.size() == want.size();
        for (auto& [k, e] : want) {
          auto it = again.values.find(k);
          out.writeReadBack = out.writeReadBack && it != again.values.end() &&
                              it->second.type == e.type && it->second.i == e.i &&
                              std::bit_cast<uint32_t>(it->second.f) == std::bit_cast<uint32_t>(e.f);
        }
      }
    }
  }
  out.damaged = a.failure == Failure::Damaged;
  out.reason = a.reason;
  out.values = std::move(a.values);
  return out;
}

bool ProgressFile::Write(const std::vector<ProgressEntry>& batch, std::string& error) {
  if (batch.empty()) return true;
  int rc = conn_->Write(batch);
  if (rc == SQLITE_OK) return true;
  error = conn_->Error();
  return false;
}

bool ProgressFile::Checkpoint(std::string& error) {
  int rc = sqlite3_wal_checkpoint_v2(conn_->db, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  // Busy means another process reads the file; the next checkpoint catches up.
  if (rc == SQLITE_OK || rc == SQLITE_BUSY) return true;
  error = conn_->Error();
  return false;
}

}  // namespace bp
