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
#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace rebound {

class MainThreadQueue {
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

  void Post(std::function<void()> work) {
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(work));
  }
  // Main thread only. Each item runs guarded: an exception ends that item and goes to `log`.
  void RunPending(Log& log) {
    for (Stepper* s : steppers_) s->Settle();
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      running_.swap(posted_);
    }
    for (Stepper* s : steppers_) s->Advance();
    for (std::function<void()>& work : running_) GuardedCall(log, "posted work", work);
    running_.clear();
  }
  size_t PendingCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return posted_.size();
  }
  // Lockstep, for headless runs: a backend whose answers come from another thread (HTTP) makes
  // the frame after a request wait at this point for its answer, so the answer lands at the same
  // frame on every run of the same seed and script. Off (the window), it lands at whichever frame
  // follows its arrival, and frames never wait for the network.
  void SetLockstep(bool on) { lockstep_ = on; }
  bool Lockstep() const { return lockstep_; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> running_;  // main thread only
  std::vector<Stepper*> steppers_;              // main thread only
  std::atomic<bool> lockstep_ = false;
};

}  // namespace rebound
