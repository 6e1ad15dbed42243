// Owns the coroutine frames of every running task and resumes them once their wait is over.
#pragma once
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Task.h"

namespace rebound {

class TaskScheduler {
 public:
  TaskScheduler() = default;
  TaskScheduler(const TaskScheduler&) = delete;
  ~TaskScheduler();

  TaskRef Start(Handle owner, std::string name, Task task);
  void Stop(Handle owner, std::string_view name);  // every running task of that name
  void Stop(TaskRef task);
  void StopAll(Handle owner);
  void Clear();  // destroys every task frame
  bool IsRunning(TaskRef task) const { return live_.contains(task.id); }
  size_t RunningCount() const { return live_.size(); }

  // Resumes every task whose wait is over; tasks started meanwhile wait for the next call.
  void ResumeReady(uint64_t frame, double gameTime);

 private:
  struct Entry {
    uint64_t id;
    Handle owner;
    std::string name;
    TaskHandle handle;
    bool cancelled = false;
  };
  void Kill(Entry& e);
  void Finish(Entry& e);
  void Compact();

  std::vector<Entry> entries_;
  std::unordered_set<uint64_t> live_;
  uint64_t nextId_ = 1;
  uint64_t runningId_ = 0;
  int resumeDepth_ = 0;
  bool needsCompact_ = false;
};

}  // namespace rebound
