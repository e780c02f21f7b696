#include "engine/DelayedSequence.hpp"

#include <algorithm>

#include "engine/Behaviour.hpp"
#include "engine/GameClock.hpp"

namespace bp {

namespace {
// Scaled times are sums of frame steps; allow for the rounding of those sums.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void Wait::await_suspend(DelayedSequence::Handle h) const {
  h.promise().scheduler->Schedule(h, seconds, false);
}

void NextFrame::await_suspend(DelayedSequence::Handle h) const {
  h.promise().scheduler->Schedule(h, 0, true);
}

SequenceScheduler::~SequenceScheduler() {
  for (auto& e : entries_)
    if (e.sequence) e.sequence.destroy();
}

void SequenceScheduler::Start(DelayedSequence sequence, Behaviour& owner) {
  DelayedSequence::Handle h = sequence.Release();
  if (!h) return;
  h.promise().scheduler = this;
  h.promise().owner = &owner;
  Resume(h);
}

void SequenceScheduler::Resume(DelayedSequence::Handle h) {
  // Sequences may start sequences, so the running ones form a stack.
  running_.push_back({h, false});
  h.resume();
  bool cancelled = running_.back().second;
  running_.pop_back();
  if (cancelled) {
    std::erase_if(entries_, [h](const Entry& e) { return e.sequence == h; });
    h.destroy();
  } else if (h.done()) {
    h.destroy();
  }
}

void SequenceScheduler::Schedule(DelayedSequence::Handle h, double delay, bool nextFrame) {
  entries_.push_back({nextOrder_++, h.promise().owner, h, {}, clock_.time() + delay,
                      clock_.frameCount(), nextFrame});
}

void SequenceScheduler::Invoke(Behaviour& owner, std::string method, float delay) {
  entries_.push_back({nextOrder_++, &owner, {}, std::move(method), clock_.time() + delay,
                      clock_.frameCount(), false});
}

bool SequenceScheduler::IsInvoking(const Behaviour& owner, std::string_view method) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.owner == &owner && !e.sequence && e.method == method;
  });
}

void SequenceScheduler::CancelInvoke(Behaviour& owner, std::string_view method) {
  std::erase_if(entries_, [&](const Entry& e) {
    return e.owner == &owner && !e.sequence && e.method == method;
  });
}

size_t SequenceScheduler::SequenceCount(const Behaviour& owner) const {
  return size_t(std::count_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.owner == &owner && e.sequence; }));
}

void SequenceScheduler::CancelSequences(const Behaviour& owner) {
  // A running sequence cannot be destroyed under its own feet: it ends when it returns.
  for (auto& r : running_)
    if (r.first.promise().owner == &owner) r.second = true;
  for (auto& e : entries_)
    if (e.owner == &owner && e.sequence) e.sequence.destroy();
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == &owner && e.sequence; });
}

void SequenceScheduler::CancelAll(const Behaviour& owner) {
  CancelSequences(owner);
  std::erase_if(entries_, [&](const Entry& e) { return e.owner == &owner && !e.sequence; });
}

void SequenceScheduler::RunDue() {
  // Only what was scheduled before this pass runs in it: a wait of 0 started by a step of
  // this pass runs next frame, so a pass always ends.
  const uint64_t limit = nextOrder_;
  const double now = clock_.time() + kTimeEpsilon;
  const uint64_t frame = clock_.frameCount();
  for (;;) {
    auto due = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->order >= limit) continue;
      bool ready = it->nextFrame ? frame > it->frame : it->due <= now;
      if (ready && (due == entries_.end() || it->order < due->order)) due = it;
    }
    if (due == entries_.end()) return;
    Entry e = std::move(*due);
    entries_.erase(due);
    if (e.sequence) {
      Resume(e.sequence);
    } else {
      e.owner->CallMethod(e.method);
    }
    if (stopPass && stopPass()) return;
  }
}

}  // namespace bp
