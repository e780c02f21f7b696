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

void ProgressWriter::HandOver(std::vector<ProgressEntry>& entries) {
  if (entries.empty()) return;
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) {
      pending_.swap(entries);  // entries gets the writer's emptied buffer back
    } else {
      for (auto& e : entries) pending_.push_back(std::move(e));
    }
    ++requested_;
  }
  entries.clear();
  wake_.notify_one();
}

void ProgressWriter::RequestCheckpoint() {
  {
    std::lock_guard lock(mutex_);
    checkpointWanted_ = true;
    ++requested_;
  }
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
  bool failing = false;
  int commits = 0;  // since the last checkpoint
  for (;;) {
    bool checkpoint = false, stopping = false;
    uint64_t taken = 0;
    {
      std::unique_lock lock(mutex_);
      auto ready = [&] { return stop_ || !pending_.empty() || checkpointWanted_ || pokeWanted_; };
      if (batch.empty())
        wake_.wait(lock, ready);
      else
        wake_.wait_for(lock, std::chrono::milliseconds(kRetryMs), ready);
      incoming.swap(pending_);
      checkpoint = std::exchange(checkpointWanted_, false);
      pokeWanted_ = false;
      stopping = stop_;
      taken = requested_;
      journal = journal_;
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
