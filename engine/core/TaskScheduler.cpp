#include "engine/core/TaskScheduler.h"

#include <algorithm>
#include <cassert>

#include "engine/base/Log.h"
#include "engine/base/Time.h"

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

// The heap's order: the earliest wake time on top, then the earliest started.
bool Later(const auto& a, const auto& b) {
  return a.wakeTime > b.wakeTime || (a.wakeTime == b.wakeTime && a.id > b.id);
}

template <class List>
auto FindIn(List& list, uint64_t id) -> decltype(list.data()) {
  const auto at =
      std::lower_bound(list.begin(), list.end(), id, [](const auto& e, uint64_t v) { return e.id < v; });
  return at != list.end() && at->id == id ? &*at : nullptr;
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
    for (Entry& e : doomed) e.live = false;
    frameWaits_.clear();
    timers_.clear();
    taskWaiters_.clear();
    woken_.clear();
    for (Entry& e : doomed) e.handle.destroy();
  }
  frameWaits_.clear();
  timers_.clear();
  staleTimers_ = 0;
  taskWaiters_.clear();
  woken_.clear();
  running_ = 0;
  anyDone_ = false;
}

TaskScheduler::Entry* TaskScheduler::Find(uint64_t id) {
  if (Entry* e = FindIn(entries_, id)) return e;
  return FindIn(pending_, id);
}

const TaskScheduler::Entry* TaskScheduler::Find(uint64_t id) const {
  return const_cast<TaskScheduler*>(this)->Find(id);
}

bool TaskScheduler::IsRunning(TaskRef task) const {
  const Entry* e = Find(task.id);
  return e && e->live;
}

void TaskScheduler::PushTimer(Timer t) {
  timers_.push_back(t);
  std::push_heap(timers_.begin(), timers_.end(), Later<Timer, Timer>);
}

TaskScheduler::Timer TaskScheduler::PopTimer() {
  std::pop_heap(timers_.begin(), timers_.end(), Later<Timer, Timer>);
  const Timer t = timers_.back();
  timers_.pop_back();
  return t;
}

// Timers of stopped tasks leave the heap when they come due; a heap mostly made of them (tasks
// with long waits started and stopped over and over) is rebuilt without them.
void TaskScheduler::DropStaleTimers() {
  if (staleTimers_ < 64 || staleTimers_ * 2 < timers_.size()) return;
  std::erase_if(timers_, [&](const Timer& t) {
    const Entry* e = Find(t.id);
    return !e || !e->live;
  });
  std::make_heap(timers_.begin(), timers_.end(), Later<Timer, Timer>);
  staleTimers_ = 0;
}

void TaskScheduler::Settle(Entry& e) {
  TaskPromise& p = e.handle.promise();
  switch (p.wait) {
    case WaitKind::Frame:
      p.waitFrame = time_.frameCount;
      frameWaits_.push_back({e.id, p.waitFrame, false});
      break;
    case WaitKind::Seconds:
      p.wakeTime = time_.time + p.waitSeconds;
      PushTimer({p.wakeTime, e.id});
      break;
    case WaitKind::Task:
      if (IsRunning(TaskRef{p.waitTask, this}))
        taskWaiters_[p.waitTask].push_back(e.id);
      else
        woken_.push_back(e.id);
      break;
    case WaitKind::None:  // an awaiter of someone else's: asked again at every pass
      frameWaits_.push_back({e.id, 0, true});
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
      return !IsRunning(TaskRef{p.waitTask, this});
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
  pending_.push_back(Entry{ref.id, owner, std::move(name), h});
  ++running_;
  Settle(pending_.back());
  return ref;
}

void TaskScheduler::MarkStopped(Entry& e) {
  if (!e.live) return;
  e.live = false;
  --running_;
  anyDone_ = true;
  if (e.handle.promise().wait == WaitKind::Seconds) ++staleTimers_;
  const auto waiters = taskWaiters_.find(e.id);
  if (waiters == taskWaiters_.end()) return;
  // Whoever waits on it wakes at the next pass, or in this one when the walk has not reached it
  // yet (as a walk over every task in start order would find it ready there).
  for (const uint64_t w : waiters->second) {
    if (walking_ && w > due_[cursor_] && w < passEnd_)
      due_.insert(std::upper_bound(due_.begin() + static_cast<std::ptrdiff_t>(cursor_), due_.end(), w), w);
    else
      woken_.push_back(w);
  }
  taskWaiters_.erase(waiters);
}

template <class Match>
void TaskScheduler::StopWhere(Match&& match) {
  for (std::vector<Entry>* list : {&entries_, &pending_})
    for (Entry& e : *list)
      if (e.live && match(e)) MarkStopped(e);
}

void TaskScheduler::Stop(Handle owner, std::string_view name) {
  StopWhere([&](const Entry& e) { return e.owner == owner && e.name == name; });
}

void TaskScheduler::Stop(TaskRef task) {
  if (Entry* e = Find(task.id)) MarkStopped(*e);
}

void TaskScheduler::StopAll(Handle owner) {
  StopWhere([&](const Entry& e) { return e.owner == owner; });
}

void TaskScheduler::ResumeReady() {
  assert(!walking_ && !sweeping_ && "task passes do not nest");
  entries_.insert(entries_.end(), std::make_move_iterator(pending_.begin()),
                  std::make_move_iterator(pending_.end()));
  pending_.clear();

  // What is due, from each queue. The time and frame count stay as they are during the pass.
  due_.clear();
  std::vector<FrameWait> frames;
  frames.swap(frameWaits_);
  for (const FrameWait& f : frames)
    if (f.always || time_.frameCount > f.frame)
      due_.push_back(f.id);
    else
      frameWaits_.push_back(f);  // suspended in this very frame
  while (!timers_.empty() && time_.time + kTimeEpsilon >= timers_.front().wakeTime) {
    const uint64_t id = PopTimer().id;
    const Entry* e = Find(id);
    if (e && e->live)
      due_.push_back(id);
    else if (staleTimers_ > 0)
      --staleTimers_;
  }
  due_.insert(due_.end(), woken_.begin(), woken_.end());
  woken_.clear();
  std::sort(due_.begin(), due_.end());
  due_.erase(std::unique(due_.begin(), due_.end()), due_.end());
  if (due_.empty()) {
    Sweep();
    return;
  }

  // entries_ neither grows nor shrinks during the pass: starts go to pending_, stops only mark.
  walking_ = true;
  passEnd_ = nextId_;
  size_t at = 0;  // where the last due task was found in entries_: the next one is further on
  for (cursor_ = 0; cursor_ < due_.size(); ++cursor_) {
    const uint64_t id = due_[cursor_];
    at = static_cast<size_t>(std::lower_bound(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                                              entries_.end(), id,
                                              [](const Entry& e, uint64_t v) { return e.id < v; }) -
                             entries_.begin());
    if (at == entries_.size() || entries_[at].id != id) continue;
    Entry& e = entries_[at];
    if (!e.live) continue;
    TaskPromise& p = e.handle.promise();
    if (!Ready(p)) {  // cannot happen for what the queues hand out; kept waiting all the same
      p.wait == WaitKind::Task ? taskWaiters_[p.waitTask].push_back(id) : Settle(e);
      continue;
    }
    p.wait = WaitKind::None;
    e.handle.resume();
    if (e.handle.done()) {
      if (p.error) ReportError(log_, e.name, p.error);
      MarkStopped(e);
    } else if (e.live) {
      Settle(e);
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
        if (e.live) return false;
        doomed.push_back(e.handle);
        return true;
      });
    for (TaskHandle h : doomed) h.destroy();  // may start (pending_) or stop (anyDone_) tasks
  }
  DropStaleTimers();
  sweeping_ = false;
}

}  // namespace rebound
