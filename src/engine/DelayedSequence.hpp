// Timed behaviour as C++20 coroutines, and calls by name after a delay.
//
//   DelayedSequence DelayC() {
//     co_await Wait(1.5f);      // 1.5 scaled seconds: stands still while the clock is frozen
//     compannel->SetActive(true);
//   }
//   StartSequence(DelayC());    // the first step runs inside this call
//
// A sequence ends after its last step, when its scene unloads, or when its script's object
// is deactivated. The scheduler owns started sequences; scripts never hold them.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <string_view>
#include <string>
#include <vector>

namespace bp {

class Behaviour;
class SequenceScheduler;

class DelayedSequence {
 public:
  struct promise_type {
    SequenceScheduler* scheduler = nullptr;
    Behaviour* owner = nullptr;
    DelayedSequence get_return_object() {
      return DelayedSequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { throw; }
  };
  using Handle = std::coroutine_handle<promise_type>;

  DelayedSequence(DelayedSequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  DelayedSequence& operator=(DelayedSequence&&) = delete;
  ~DelayedSequence() {
    if (h_) h_.destroy();  // never started
  }
  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit DelayedSequence(Handle h) : h_(h) {}
  Handle h_;
};

// Suspends the sequence for this many scaled seconds.
struct Wait {
  explicit Wait(float s) : seconds(s) {}  // spelled out: clang 14 lacks aggregate init with ()
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(DelayedSequence::Handle h) const;
  void await_resume() const noexcept {}
};

// Suspends the sequence until the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(DelayedSequence::Handle h) const;
  void await_resume() const noexcept {}
};

// The timer queue of sequences and delayed calls, run once per frame in scheduling order.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(const class GameClock& clock) : clock_(clock) {}
  ~SequenceScheduler();

  void Start(DelayedSequence sequence, Behaviour& owner);          // runs the first step now
  void Invoke(Behaviour& owner, std::string method, float delay);  // call by name later
  bool IsInvoking(const Behaviour& owner, std::string_view method) const;
  void CancelInvoke(Behaviour& owner, std::string_view method);
  void CancelSequences(const Behaviour& owner);   // owner deactivated: its sequences end
  void CancelAll(const Behaviour& owner);         // owner gone: sequences and calls end
  void RunDue();                                  // this frame's due steps, in order
  size_t PendingCount() const { return entries_.size(); }
  size_t SequenceCount(const Behaviour& owner) const;

  // The host checks this after each step: a scene load stops the rest of the pass.
  std::function<bool()> stopPass;

 private:
  friend struct Wait;
  friend struct NextFrame;
  struct Entry {
    uint64_t order;
    Behaviour* owner;
    DelayedSequence::Handle sequence;  // empty for a delayed call
    std::string method;
    double due;                        // scaled time
    uint64_t frame;                    // NextFrame: run on a later frame than this
    bool nextFrame;
  };
  void Schedule(DelayedSequence::Handle h, double delay, bool nextFrame);
  void Resume(DelayedSequence::Handle h);

  const GameClock& clock_;
  std::vector<Entry> entries_;
  uint64_t nextOrder_ = 0;
  std::vector<std::pair<DelayedSequence::Handle, bool>> running_;  // handle, cancelled
};

}  // namespace bp
