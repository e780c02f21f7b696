#include "engine/store/ProgressWriter.hpp"

#include <chrono>
#include <map>
#include <utility>

namespace bp {

ProgressWriter::ProgressWriter(std::unique_ptr<ProgressFile> file)
    : path_(file->Path()), file_(std::move(file)), thread_([this] { Run(); }) {}

ProgressWriter::~ProgressWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void ProgressWriter::RequestCheckpoint() {
  // Not urgent, and asked for in a frame: never wait for the lock (the writer reads the flag
  // whenever it wakes).
  checkpointAsked_.store(true, std::memory_order_release);
  wake_.notify_one();
}

bool ProgressWriter::Flush() {
  std::unique_lock lock(mutex_);
  uint64_t want = ++requested_;  // also a retry of what failed before
  pokeWanted_ = true;
  wake_.notify_one();
  done_.wait(lock, [&] { return tried_ >= want; });
  return clean_;
}

void ProgressWriter::SetJournal(Journal journal) {
  std::lock_guard lock(mutex_);
  journal_ = std::move(journal);
  ++journalVersion_;
}

std::vector<ProgressWriter::Message> ProgressWriter::TakeMessages() {
  if (!hasMessages_.load(std::memory_order_acquire)) return {};
  std::lock_guard lock(mutex_);
  hasMessages_ = false;
  return std::exchange(messages_, {});
}

void ProgressWriter::Run() {
  ProgressValues batch;  // taken and not yet committed; a later value of a key replaces it
  std::vector<ProgressEntry> incoming, out;
  Journal journal;
  uint64_t journalVersion = 0;
  int idlePolls = 0;
  bool failing = false;
  int commits = 0;  // since the last checkpoint
  for (;;) {
    bool checkpoint = false, stopping = false;
    uint64_t taken = 0;
    {
      std::unique_lock lock(mutex_);
      // Frames do not wake the writer (a wake-up is a system call in the frame): it looks for
      // their entries every kPollMs, and after a second with nothing to do it sleeps until a
      // frame that finds it asleep wakes it.
      auto ready = [&] { return stop_ || !pending_.empty() || checkpointAsked_.load() || pokeWanted_; };
      if (!batch.empty()) {
        wake_.wait_for(lock, std::chrono::milliseconds(kRetryMs), ready);
      } else if (idlePolls < kPollsBeforeSleep) {
        if (!wake_.wait_for(lock, std::chrono::milliseconds(kPollMs), ready)) ++idlePolls;
      } else {
        asleep_ = true;
        wake_.wait(lock, ready);
        asleep_ = false;
      }
      if (ready()) idlePolls = 0;
      incoming.swap(pending_);
      checkpoint = checkpointAsked_.exchange(false);
      pokeWanted_ = false;
      stopping = stop_;
      taken = requested_;
      if (journalVersion != journalVersion_) {
        journal = journal_;
        journalVersion = journalVersion_;
      }
    }
    for (auto& e : incoming) {
      auto it = batch.find(e.key);
      if (it == batch.end())
        batch.emplace(e.key, std::move(e));
      else
        it->second = std::move(e);
    }
    incoming.clear();

    std::vector<Message> say;
    if (!batch.empty()) {
      out.clear();
      for (auto& [key, e] : batch) out.push_back(e);
      if (journal.before) journal.before(out);
      std::string error;
      bool ok = file_->Write(out, error);
      if (journal.after) journal.after(ok);
      if (ok) {
        batch.clear();
        ++commits;
        if (failing) say.push_back({LogLevel::Info, "saved progress: saving to " + path_ + " works again"});
        failing = false;
      } else if (!failing || stopping) {
        say.push_back({LogLevel::Error, "saved progress: could not save " + std::to_string(out.size()) +
                                            " changed keys to " + path_ + " (" + error + ")" +
                                            (stopping ? "; they are lost" : "; retrying")});
        failing = true;
      }
    }
    if (batch.empty() && (checkpoint || stopping || commits >= kCheckpointEvery)) {
      std::string error;
      if (!file_->Checkpoint(error))
        say.push_back({LogLevel::Warning, "saved progress: checkpoint of " + path_ + " failed (" + error + ")"});
      commits = 0;
    }
    {
      std::lock_guard lock(mutex_);
      tried_ = taken;
      clean_ = batch.empty();
      for (auto& m : say) messages_.push_back(std::move(m));
      if (!messages_.empty()) hasMessages_ = true;
    }
    done_.notify_all();
    if (stopping) break;
  }
  file_.reset();  // closes the file on this thread, where it was used
}

}  // namespace bp
