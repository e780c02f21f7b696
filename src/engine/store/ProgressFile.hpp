// The saved-progress file: a SQLite database of one table, opened, checked and written here.
//
//   Open ......... Open (the game's read-write open), OpenReadOnly (--print-progress)
//   Write ........ Write (one transaction), Checkpoint (fold the WAL into the file)
//   Checks ....... CheckImage (the open's checks on bytes held in memory, for fuzzing)
//
// A file is moved aside to "<path>.corrupt-<time>" only when it is proven damaged: SQLite
// reports it corrupt or not a database, its header or table is not ours, or a row breaks the
// format. Anything else that keeps it from being used (an I/O error, a full disk, no
// permission, a folder or a FIFO at the path, another process holding it) leaves it exactly
// where it is; the run goes on in memory and the next start tries the file again.
//
// Not thread-safe: one thread at a time (the store's writer once the file is open).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/ProgressValue.hpp"

namespace bp {

using ProgressValues = std::map<std::string, ProgressEntry, std::less<>>;

class ProgressFile {
 public:
  struct Opening {
    std::unique_ptr<ProgressFile> file;  // null: this run keeps its progress in memory only
    ProgressValues values;               // what the file holds (or could be read of it)
    std::string error;                   // the one line to log; empty when all went well
  };
  // Opens (or creates) the file for the game, creating missing folders.
  static Opening Open(const std::string& path);
  // Reads the file as it stands and never writes, creates or moves anything. A missing file
  // reads as empty, with no error.
  static Opening OpenReadOnly(const std::string& path);

  // What the open's checks make of these bytes as a file: accepted (then a write and a read
  // back were tried as well) or refused, and whether it would be moved aside.
  struct ImageCheck {
    bool accepted = false;
    bool damaged = false;  // refused and proven damaged
    std::string reason;
    ProgressValues values;
    bool writeReadBack = false;  // accepted: a written key came back with everything else
  };
  static ImageCheck CheckImage(std::string_view bytes);

  // Writes the entries in one transaction; on failure nothing of it is kept and `error` says why.
  bool Write(const std::vector<ProgressEntry>& batch, std::string& error);
  // Folds the WAL into the file and empties it; a reader in another process may postpone it.
  bool Checkpoint(std::string& error);

  const std::string& Path() const { return path_; }
  ~ProgressFile();
  ProgressFile(const ProgressFile&) = delete;
  ProgressFile& operator=(const ProgressFile&) = delete;

  struct Connection;

 private:
  ProgressFile(std::string path, std::unique_ptr<Connection> conn);
  std::string path_;
  std::unique_ptr<Connection> conn_;
};

}  // namespace bp
