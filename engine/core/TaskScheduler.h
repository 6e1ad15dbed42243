// Owns the coroutine frames of every running task and resumes them once their wait is over.
//
// The shape keeps every structural change out of the walk over the task list:
//   - a task started at any time goes to a pending list, merged at the start of the next pass;
//   - stopping a task only marks it (it reads as not running at once, and whoever waits on it
//     wakes at the next pass, or later in this one);
//   - a sweep after the pass destroys the frames of stopped and finished tasks. Destroying a frame
//     runs its locals' destructors, which may start or stop tasks: the sweep repeats until none is
//     left. World::Reclaim sweeps first, so a frame never outlives the behaviour that owns it.
// A waiting task costs nothing until it is due: each kind of wait has its own queue (the next
// frame; a timer heap by wake time; the waiters of each task), and a pass takes only what is due
// from them, then resumes it in start order, as if it had walked every task in that order.
// Main thread only.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Task.h"

namespace rebound {

class Log;
struct Time;

class TaskScheduler {
 public:
  // `time` gives the frame count and game time that waits are measured on; errors go to `log`.
  TaskScheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  TaskScheduler(const TaskScheduler&) = delete;
  ~TaskScheduler();

  TaskRef Start(Handle owner, std::string name, Task task);
  void Stop(Handle owner, std::string_view name);  // every running task of that name
  void Stop(TaskRef task);
  void StopAll(Handle owner);
  void Clear();  // destroys every task frame (not during a pass)
  bool IsRunning(TaskRef task) const;
  size_t RunningCount() const { return running_; }

  // Resumes every task whose wait is over, then sweeps. Tasks started meanwhile wait for the next call.
  void ResumeReady();
  // Destroys the frames of stopped and finished tasks (not during a pass).
  void Sweep();

 private:
  struct Entry {
    uint64_t id;
    Handle owner;
    std::string name;
    TaskHandle handle;
    bool live = true;  // started, not yet finished or stopped
  };
  struct FrameWait {
    uint64_t id;
    uint64_t frame;  // due once the frame count is past it
    bool always;     // or at every pass
  };
  struct Timer {
    double wakeTime;
    uint64_t id;
  };

  bool Ready(const TaskPromise& p) const;
  void Settle(Entry& e);  // files the wait just entered with its queue
  void MarkStopped(Entry& e);
  Entry* Find(uint64_t id);
  const Entry* Find(uint64_t id) const;
  template <class Match>
  void StopWhere(Match&& match);
  void PushTimer(Timer t);
  Timer PopTimer();
  void DropStaleTimers();

  const Time& time_;
  Log& log_;
  std::vector<Entry> entries_;  // by id, which is start order
  std::vector<Entry> pending_;  // started since the last pass, by id
  size_t running_ = 0;
  uint64_t nextId_ = 1;
  // The queues of waiting tasks, by id; an id of a task stopped meanwhile is dropped when met.
  std::vector<FrameWait> frameWaits_;
  std::vector<Timer> timers_;  // a min-heap by wake time, then id
  size_t staleTimers_ = 0;     // timers of stopped tasks still in the heap
  std::unordered_map<uint64_t, std::vector<uint64_t>> taskWaiters_;  // by the id waited on
  std::vector<uint64_t> woken_;                                      // their task has ended
  // The pass: the due ids in start order, the one being resumed, and the first id it leaves out.
  std::vector<uint64_t> due_;
  size_t cursor_ = 0;
  uint64_t passEnd_ = 0;
  bool walking_ = false;
  bool sweeping_ = false;
  bool anyDone_ = false;
};

}  // namespace rebound
