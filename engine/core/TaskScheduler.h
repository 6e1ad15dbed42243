// Owns the coroutine frames of every running task and resumes them once their wait is over.
//
// The shape keeps every structural change out of the walk over the task list:
//   - a task started at any time goes to a pending list, merged at the start of the next pass;
//   - stopping a task only marks it (it reads as not running at once, and whoever waits on it
//     wakes at the next pass);
//   - a sweep after the pass destroys the frames of stopped and finished tasks. Destroying a frame
//     runs its locals' destructors, which may start or stop tasks: the sweep repeats until none is
//     left. World::Reclaim sweeps first, so a frame never outlives the behaviour that owns it.
// Main thread only.
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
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
  bool IsRunning(TaskRef task) const { return live_.contains(task.id); }
  size_t RunningCount() const { return live_.size(); }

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
  };
  bool Ready(const TaskPromise& p) const;
  void Settle(TaskPromise& p) const;  // turns the wait just entered into a frame or a wake time
  void MarkStopped(uint64_t id);
  template <class Match>
  void StopWhere(Match&& match);

  const Time& time_;
  Log& log_;
  std::vector<Entry> entries_;
  std::vector<Entry> pending_;
  std::unordered_set<uint64_t> live_;  // started, not yet finished or stopped
  uint64_t nextId_ = 1;
  bool walking_ = false;
  bool sweeping_ = false;
  bool anyDone_ = false;
};

}  // namespace rebound
