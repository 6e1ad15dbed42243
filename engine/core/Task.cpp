/*
 * Makes each Task the sole owner of its coroutine frame, destroyed with it or on reassignment; a
 * WaitForTask whose ref has no scheduler doesn't suspend.
 */
#include "engine/core/Task.h"

#include "engine/core/TaskScheduler.h"

namespace rebound {

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

bool WaitForTask::await_ready() const noexcept {
  return !task_.scheduler || !task_.scheduler->IsRunning(task_);
}

}  // namespace rebound
