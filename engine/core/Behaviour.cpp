/*
 * Hands tasks to the context's scheduler under this behaviour's handle, the same key that stopping
 * by name or stopping all passes back.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace rebound {

TaskRef Behaviour::StartTask(std::string name, Task task) {
  Context& ctx = world().context();
  GameObject* go = gameObject();
  // The body has already run to its first wait by now, so a refusal drops only the rest.
  if (!go || !go->activeInHierarchy()) {
    ctx.log.Error("task " + name + " not started: its owner is inactive");
    return {};  // the Task's destructor frees the coroutine frame
  }
  return ctx.tasks.Start(GetHandle(), std::move(name), std::move(task));
}

void Behaviour::StopTask(std::string_view name) { world().context().tasks.Stop(GetHandle(), name); }
void Behaviour::StopTask(TaskRef task) { world().context().tasks.Stop(task); }
void Behaviour::StopAllTasks() { world().context().tasks.StopAll(GetHandle()); }

}  // namespace rebound
