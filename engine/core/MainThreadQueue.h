// Work handed to the main thread. Any thread may Post; the frame loop runs what was posted at one
// fixed point of the frame (after input, before physics), in posting order. Work posted while the
// queue runs waits for the next frame, so a callback that posts again cannot starve the frame.
// This is how a service backend's results reach game code: never from the backend's own thread.
#pragma once
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Log.h"

namespace rebound {

class MainThreadQueue {
 public:
  void Post(std::function<void()> work) {
    const std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(std::move(work));
  }
  // Main thread only. Each item runs guarded: an exception ends that item and goes to `log`.
  void RunPending(Log& log) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      running_.swap(posted_);
    }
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
  std::atomic<bool> lockstep_ = false;
};

}  // namespace rebound
