#include "engine/core/TaskScheduler.h"

#include <algorithm>

#include "engine/core/Context.h"

namespace rebound {
namespace {
// Game time is a sum of float steps; a wait that ends "now" must not slip a frame on rounding.
constexpr double kTimeEpsilon = 1e-6;

void ReportError(const std::string& name, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    Context::Current().log.Error("task " + name + ": " + e.what());
  } catch (...) {
    Context::Current().log.Error("task " + name + ": unknown exception");
  }
}
}  // namespace

TaskScheduler::~TaskScheduler() { Clear(); }

void TaskScheduler::Clear() {
  // Move the list out first: a frame's destructors may start or stop tasks.
  std::vector<Entry> entries = std::move(entries_);
  entries_.clear();
  live_.clear();
  for (Entry& e : entries)
    if (e.handle) e.handle.destroy();
}

TaskRef TaskScheduler::Start(Handle owner, std::string name, Task task) {
  TaskHandle h = task.Release();
  if (!h) return {};
  const TaskRef ref{nextId_++};
  if (h.done()) {  // ran to its end within the eager start
    if (h.promise().error) ReportError(name, h.promise().error);
    h.destroy();
    return ref;
  }
  entries_.push_back(Entry{ref.id, owner, std::move(name), h});
  live_.insert(ref.id);
  return ref;
}

void TaskScheduler::Kill(Entry& e) {
  if (!e.handle) return;
  live_.erase(e.id);
  if (e.id == runningId_) {
    e.cancelled = true;  // destroyed once it suspends
    return;
  }
  e.handle.destroy();
  e.handle = {};
  needsCompact_ = true;
}

void TaskScheduler::Finish(Entry& e) {
  if (e.handle.promise().error) ReportError(e.name, e.handle.promise().error);
  live_.erase(e.id);
  e.handle.destroy();
  e.handle = {};
  needsCompact_ = true;
}

void TaskScheduler::Stop(Handle owner, std::string_view name) {
  for (Entry& e : entries_)
    if (e.handle && !e.cancelled && e.owner == owner && e.name == name) Kill(e);
}

void TaskScheduler::Stop(TaskRef task) {
  for (Entry& e : entries_)
    if (e.id == task.id && e.handle && !e.cancelled) Kill(e);
}

void TaskScheduler::StopAll(Handle owner) {
  for (Entry& e : entries_)
    if (e.handle && !e.cancelled && e.owner == owner) Kill(e);
}

void TaskScheduler::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
  needsCompact_ = false;
}

void TaskScheduler::ResumeReady(uint64_t frame, double gameTime) {
  const size_t n = entries_.size();
  for (size_t i = 0; i < n; ++i) {
    if (!entries_[i].handle || entries_[i].cancelled) continue;
    const TaskPromise& p = entries_[i].handle.promise();
    bool ready = true;
    switch (p.wait) {
      case WaitKind::Frame:
        ready = frame > p.waitFrame;
        break;
      case WaitKind::Seconds:
        ready = gameTime + kTimeEpsilon >= p.wakeTime;
        break;
      case WaitKind::Task:
        ready = !live_.contains(p.waitTask);
        break;
      case WaitKind::None:
        break;
    }
    if (!ready) continue;
    runningId_ = entries_[i].id;
    entries_[i].handle.promise().wait = WaitKind::None;
    entries_[i].handle.resume();  // may start tasks: entries_ can reallocate
    runningId_ = 0;
    Entry& e = entries_[i];
    if (e.cancelled) {
      e.handle.destroy();
      e.handle = {};
      needsCompact_ = true;
    } else if (e.handle.done()) {
      Finish(e);
    }
  }
  if (needsCompact_) Compact();
}

}  // namespace rebound
