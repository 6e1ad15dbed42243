// Work handed to the main thread. Any thread may Post; the frame loop runs what was posted at one
// fixed point of the frame (after input, before physics), in posting order. Work posted while the
// queue runs waits for the next frame, so a callback that posts again cannot starve the frame.
// This is how a service backend's results reach game code: never from the backend's own thread.
//
// A thread that posts in step with the frame loop registers a Stepper: a backend that raises its
// events on a thread of its own yet must land them at the same frame in every headless run. Each
// run first settles every stepper (it waits until its thread has posted all it owes for the time
// it was last handed), then takes what was posted, then advances every stepper (hands it the
// frame's time; its thread works while the frame goes on). So what such a thread posts always
// lands in the frame after the one whose time made it due, however the threads are scheduled.
//
// Lockstep (headless runs on a fixed-step clock). A result that a thread of ours computes after a
// real, varying delay (an HTTP answer) would land at whichever frame follows its arrival, so two
// runs of one seed and script would differ. In lockstep such a backend takes a held ticket when it
// starts the work (main thread, Hold) and fills it from its own thread instead of posting. The
// ticket is due `latency` seconds of game time (the scaled time the frame loop hands RunPending)
// after the frame it was taken in; RunPending, after the posted work, releases the tickets due at
// this frame's time, earliest due first, then in the order they were taken. A due ticket still
// unfilled makes the main thread wait for it there: its filler must bound that wait (a request's
// own time-out) and never needs the main thread to fill it. So the frame a result lands at
// depends on game time only, never on the wall clock. Steppers and tickets coexist: a stepper's
// events are posted work, run before the tickets of the same frame.
// - A filler may move its due time later (`notBefore`, seconds after the ticket was taken), e.g.
//   a time-out after 30 s lands 30 s of game time after its request, not at `latency`.
// - A ticket dropped unfilled (its owner ended) is released with nothing to run: no wait.
// - A ticket taken while the queue runs is released at a later frame, even when due at once.
// Out of lockstep nothing is held: backends post, as everywhere else.
#pragma once
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace rebound {

class MainThreadQueue {
  struct Slot;

 public:
  class Stepper {
   public:
    virtual ~Stepper() = default;
    virtual void Settle() = 0;   // main thread: wait until the thread has posted what is due
    virtual void Advance() = 0;  // main thread: hand the thread the frame's time
  };
  // Main thread only. A stepper removes itself before it ends.
  void AddStepper(Stepper* s) { steppers_.push_back(s); }
  void RemoveStepper(Stepper* s) {
    steppers_.erase(std::remove(steppers_.begin(), steppers_.end(), s), steppers_.end());
  }

  // The filling end of a held result: moved to the thread that computes it. Filled once; a
  // ticket destroyed unfilled tells the queue that nothing will come.
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept : slot_(std::move(other.slot_)) {}
    Ticket& operator=(Ticket&& other) noexcept;  // drops the ticket it held
    ~Ticket() { Drop(); }
    explicit operator bool() const { return slot_ != nullptr; }

    // Any thread. `work` runs on the main thread at the due frame; `notBefore` (seconds of game
    // time after the ticket was taken) can only make that frame later.
    void Fill(std::function<void()> work, double notBefore = 0);

   private:
    friend class MainThreadQueue;
    explicit Ticket(std::shared_ptr<Slot> slot) : slot_(std::move(slot)) {}
    void Drop();
    std::shared_ptr<Slot> slot_;
  };

  void Post(std::function<void()> work) {
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(work));
  }

  // Main thread only, before the first frame: backends read it when they start work. A latency
  // that is not a positive number counts as 0 (due at the next frame).
  void SetLockstep(bool on, double latencySeconds = 0);
  bool InLockstep() const { return lockstep_; }

  // Main thread only: a ticket due `latency` after this frame's game time.
  Ticket Hold();

  // Main thread only; `now` is this frame's game time. Each item runs guarded: an exception ends
  // that item and goes to `log`.
  void RunPending(Log& log, double now);
  size_t PendingCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
  }
  // Main thread only: held tickets already filled, still waiting for their frame.
  size_t FilledHeldCount() const;

 private:
  struct Slot {
    enum class State { Waiting, Filled, Dropped };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Waiting;  // under mutex
    std::function<void()> work;    // under mutex
    double notBefore = 0;          // under mutex
  };
  struct Held {
    std::shared_ptr<Slot> slot;
    double taken;
    double due;
    uint64_t order;
  };
  void ReleaseDue(Log& log, uint64_t takenBefore);

  mutable std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_;  // main thread only
  std::vector<Stepper*> steppers_;              // main thread only
  // Main thread only:
  bool lockstep_ = false;
  double latency_ = 0;
  double now_ = 0;
  std::vector<Held> held_;
  uint64_t nextOrder_ = 0;
};

}  // namespace rebound
