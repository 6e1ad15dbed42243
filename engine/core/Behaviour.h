// A behaviour is a component that the frame loop steps: Start before its first Update, Update
// every frame while enabled, and frame-stepped tasks that it owns.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Task.h"

namespace rebound {

class Behaviour : public Component {
 public:
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnApplicationQuit() {}

  // Starting runs the body up to its first wait (it already has, when the Task is passed in).
  TaskRef StartTask(std::string name, Task task);
  TaskRef StartTask(Task task) { return StartTask(std::string(), std::move(task)); }
  void StopTask(std::string_view name);
  void StopTask(TaskRef task);
  void StopAllTasks();

 private:
  friend class World;
  bool started_ = false;
};

}  // namespace rebound
