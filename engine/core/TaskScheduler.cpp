#include "engine/core/TaskScheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace rebound {
namespace {
// Game time is a sum of float steps; a wait that ends "now" must not slip a frame on rounding.
constexpr double kTimeEpsilon = 1e-6;

void ReportError(Log& log, const std::string& name, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    log.Error("task " + name + ": " + e.what());
  } catch (...) {
    log.Error("task " + name + ": unknown exception");
  }
}
}  // namespace

TaskScheduler::~TaskScheduler() { Clear(); }

void TaskScheduler::Clear() {
  assert(!walking_ && !sweeping_ && "tasks cannot be cleared while they are being resumed or swept");
  // Destroying a frame may start tasks: repeat until nothing is left.
  while (!entries_.empty() || !pending_.empty()) {
    std::vector<Entry> doomed = std::move(entries_);
    entries_.clear();
    doomed.insert(doomed.end(), std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
    pending_.clear();
    for (Entry& e : doomed) live_.erase(e.id);
    for (Entry& e : doomed) e.handle.destroy();
  }
  live_.clear();
}

void TaskScheduler::Settle(TaskPromise& p) const {
  switch (p.wait) {
    case WaitKind::Frame:
      p.waitFrame = time_.frameCount;
      break;
    case WaitKind::Seconds:
      p.wakeTime = time_.time + p.waitSeconds;
      break;
    case WaitKind::Task:
    case WaitKind::None:
      break;
  }
}

bool TaskScheduler::Ready(const TaskPromise& p) const {
  switch (p.wait) {
    case WaitKind::Frame:
      return time_.frameCount > p.waitFrame;
    case WaitKind::Seconds:
      return time_.time + kTimeEpsilon >= p.wakeTime;
    case WaitKind::Task:
      return !live_.contains(p.waitTask);
    case WaitKind::None:
      return true;
  }
  return true;
}

TaskRef TaskScheduler::Start(Handle owner, std::string name, Task task) {
  TaskHandle h = task.Release();
  if (!h) return {};
  const TaskRef ref{nextId_++, this};
  if (h.done()) {  // ran to its end within the eager start
    if (h.promise().error) ReportError(log_, name, h.promise().error);
    h.destroy();
    return ref;
  }
  Settle(h.promise());
  pending_.push_back(Entry{ref.id, owner, std::move(name), h});
  live_.insert(ref.id);
  return ref;
}

void TaskScheduler::MarkStopped(uint64_t id) {
  if (live_.erase(id)) anyDone_ = true;
}

template <class Match>
void TaskScheduler::StopWhere(Match&& match) {
  for (const std::vector<Entry>* list : {&entries_, &pending_})
    for (const Entry& e : *list)
      if (match(e)) MarkStopped(e.id);
}

void TaskScheduler::Stop(Handle owner, std::string_view name) {
  StopWhere([&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void TaskScheduler::Stop(TaskRef task) { MarkStopped(task.id); }

void TaskScheduler::StopAll(Handle owner) {
  StopWhere([&](const Entry& e) { return e.owner == owner; });
}

void TaskScheduler::ResumeReady() {
  assert(!walking_ && !sweeping_ && "task passes do not nest");
  entries_.insert(entries_.end(), std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
  pending_.clear();
  walking_ = true;
  // entries_ neither grows nor shrinks during the pass: starts go to pending_, stops only mark.
  for (Entry& e : entries_) {
    if (!live_.contains(e.id)) continue;
    TaskPromise& p = e.handle.promise();
    if (!Ready(p)) continue;
    p.wait = WaitKind::None;
    e.handle.resume();
    if (e.handle.done()) {
      if (p.error) ReportError(log_, e.name, p.error);
      MarkStopped(e.id);
    } else {
      Settle(p);
    }
  }
  walking_ = false;
  Sweep();
}

void TaskScheduler::Sweep() {
  assert(!walking_ && "frames are swept after the pass, never during it");
  if (sweeping_) return;  // a frame's destructor stopped a task: the loop below takes it
  sweeping_ = true;
  while (anyDone_) {
    anyDone_ = false;
    std::vector<TaskHandle> doomed;
    for (std::vector<Entry>* list : {&entries_, &pending_})
      std::erase_if(*list, [&](const Entry& e) {
        if (live_.contains(e.id)) return false;
        doomed.push_back(e.handle);
        return true;
      });
    for (TaskHandle h : doomed) h.destroy();  // may start (pending_) or stop (anyDone_) tasks
  }
  sweeping_ = false;
}

}  // namespace rebound
