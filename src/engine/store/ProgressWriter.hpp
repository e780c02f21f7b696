// The store's writer thread: it owns the open file and commits what the game thread hands it.
//
// The game thread calls HandOver at the end of a frame with the entries that changed; they
// join a pending batch under a mutex that the writer takes only to swap that batch for an
// empty one, never while it writes, so a frame waits at most for that swap (never for the disk,
// and never leaves its entries for a next frame that may not come, behind a full-screen ad or
// at a stall). The writer commits everything it took in one transaction,
// so frames that arrive while a commit runs (a slow disk) are coalesced into the next one.
// Checkpoints run on the writer as well: when asked (RequestCheckpoint) and after every
// kCheckpointEvery commits. A failed commit keeps its entries (newer values win) and is retried
// every kRetryMs; its error is reported once, through TakeMessages on the game thread.
//
// The promise: a completed frame's writes are committed within 100 ms (the writer takes them
// within kPollMs; a commit is a write() into the WAL), and all of them before the writer stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.hpp"
#include "engine/store/ProgressFile.hpp"

namespace bp {

class ProgressWriter {
 public:
  static constexpr int kRetryMs = 100;
  static constexpr int kPollMs = 10;            // the writer looks for frames' entries this often
  static constexpr int kPollsBeforeSleep = 100;  // then, idle, it sleeps until woken
  static constexpr int kCheckpointEvery = 1000;

  // Called on the writer thread around each commit: before with the entries it writes, after
  // with whether the commit returned successfully (the monkey's journal).
  struct Journal {
    std::function<void(const std::vector<ProgressEntry>&)> before;
    std::function<void(bool committed)> after;
  };

  explicit ProgressWriter(std::unique_ptr<ProgressFile> file);
  ~ProgressWriter();  // commits everything handed over, checkpoints and closes the file

  // Game thread. `fill(pending)` appends the entries to hand over to the writer's pending
  // batch; it waits only for the writer's swap of that batch, never for the disk.
  template <class Fill>
  void HandOver(Fill&& fill) {
    std::unique_lock lock(mutex_);
    fill(pending_);
    ++requested_;
    lock.unlock();
    if (asleep_.load(std::memory_order_relaxed)) wake_.notify_one();  // else it polls
  }
  void RequestCheckpoint();
  // Waits until everything handed over so far has been tried; true if all of it is committed.
  bool Flush();
  void SetJournal(Journal journal);

  struct Message {
    LogLevel level;
    std::string text;
  };
  // Lines the writer has to say, for the game thread's log; cheap when there are none.
  std::vector<Message> TakeMessages();
  const std::string& Path() const { return path_; }

  ProgressWriter(const ProgressWriter&) = delete;
  ProgressWriter& operator=(const ProgressWriter&) = delete;

 private:
  void Run();

  const std::string path_;
  std::unique_ptr<ProgressFile> file_;  // the writer thread's alone once it runs

  std::mutex mutex_;  // guards what follows; the writer holds it only to swap and report
  std::condition_variable wake_;  // the writer waits for work
  std::condition_variable done_;  // Flush waits for the writer
  std::vector<ProgressEntry> pending_;
  std::atomic<bool> checkpointAsked_ = false;  // set without the lock, from a frame
  bool pokeWanted_ = false;  // Flush wants a pass (and a retry of what failed)
  bool stop_ = false;
  uint64_t requested_ = 0;  // hand-overs and checkpoint requests so far
  uint64_t tried_ = 0;      // of those, the ones the writer has taken and tried
  bool clean_ = true;       // nothing failed in the writer's hands after its last try
  std::vector<Message> messages_;
  Journal journal_;
  uint64_t journalVersion_ = 0;
  std::atomic<bool> hasMessages_ = false;
  std::atomic<bool> asleep_ = false;  // set and cleared by the writer under the mutex

  std::thread thread_;
};

}  // namespace bp
