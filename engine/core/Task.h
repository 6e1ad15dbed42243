// Frame-stepped tasks: C++20 coroutines owned by a behaviour.
//
//   Task Blink() { for (;;) { co_await WaitForSeconds(0.5f); ... } }
//   StartTask("Blink", Blink());
//
// A task starts eagerly: calling the coroutine function runs its body up to the first co_await.
// The scheduler then owns the coroutine frame and resumes it, after the frame's behaviour updates,
// once its wait is over. Stopping a task, or destroying/deactivating its owner, ends it at once
// (it reads as not running) and its frame, with its locals, is destroyed after the frame's task
// pass. An awaiter records only what it waits for; the scheduler turns that into a frame number or
// a wake time, so awaiters need no clock. Hazards (g++ 12): keep awaitables trivially
// destructible and build them through constructors; name any non-trivial value before awaiting it.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>

namespace rebound {

struct TaskPromise;
using TaskHandle = std::coroutine_handle<TaskPromise>;

// What a coroutine function returns; hand it to Behaviour::StartTask. A Task that is never
// started destroys its coroutine frame.
class [[nodiscard]] Task {
 public:
  using promise_type = TaskPromise;
  explicit Task(TaskHandle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();
  TaskHandle Release() {
    TaskHandle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  TaskHandle handle_;
};

enum class WaitKind : uint8_t { None, Frame, Seconds, Task };

struct TaskPromise {
  WaitKind wait = WaitKind::None;
  uint64_t waitFrame = 0;  // Frame: the frame it suspended in
  double waitSeconds = 0;  // Seconds: how long, then wakeTime: when
  double wakeTime = 0;
  uint64_t waitTask = 0;
  std::exception_ptr error;

  Task get_return_object() { return Task(TaskHandle::from_promise(*this)); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception() { error = std::current_exception(); }
};

class TaskScheduler;

// Identifies a started task; stays valid (and reads as not running) after the task ends.
// Holding one does not keep its scheduler alive.
struct TaskRef {
  uint64_t id = 0;
  const TaskScheduler* scheduler = nullptr;
  constexpr bool operator==(const TaskRef& o) const { return id == o.id; }
};

// Resumes on the next frame.
class NextFrame {
 public:
  NextFrame() {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(TaskHandle h) const noexcept { h.promise().wait = WaitKind::Frame; }
  void await_resume() const noexcept {}
};

// Resumes once `seconds` of (scaled) game time have passed. One object can be awaited any
// number of times, by any number of tasks.
class WaitForSeconds {
 public:
  explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
  float Seconds() const { return seconds_; }
  bool await_ready() const noexcept { return false; }
  void await_suspend(TaskHandle h) const noexcept {
    h.promise().wait = WaitKind::Seconds;
    h.promise().waitSeconds = static_cast<double>(seconds_);
  }
  void await_resume() const noexcept {}

 private:
  float seconds_;
};

// Resumes once another task has ended (finished or stopped); at once if it already has.
class WaitForTask {
 public:
  explicit WaitForTask(TaskRef t) : task_(t) {}
  bool await_ready() const noexcept;
  void await_suspend(TaskHandle h) const noexcept {
    h.promise().wait = WaitKind::Task;
    h.promise().waitTask = task_.id;
  }
  void await_resume() const noexcept {}

 private:
  TaskRef task_;
};

}  // namespace rebound
