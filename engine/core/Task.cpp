#include "engine/core/Task.h"

#include "engine/core/Context.h"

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

namespace detail {
uint64_t CurrentFrame() { return Context::Current().time.frameCount; }
double CurrentGameTime() { return Context::Current().time.time; }
}  // namespace detail

bool WaitForTask::await_ready() const noexcept { return !Context::Current().tasks.IsRunning(TaskRef{id_}); }

}  // namespace rebound
