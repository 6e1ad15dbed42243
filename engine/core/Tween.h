// Tweens of a scene object's local position along one axis, linear in game time, after a delay.
// Stepped once per frame after the tasks; a tween whose target is gone simply ends.
#pragma once
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace rebound {

class GameObject;

class Tweens {
 public:
  enum class Axis { X, Y, Z };
  void MoveLocal(GameObject* target, Axis axis, float from, float to, float duration, float delay);
  void MoveLocalZ(GameObject* target, float from, float to, float duration, float delay) {
    MoveLocal(target, Axis::Z, from, to, duration, delay);
  }
  void StopAll(GameObject* target);
  void Step(double gameTime);
  size_t ActiveCount() const { return tweens_.size(); }

 private:
  struct Item {
    Ref<GameObject> target;
    Axis axis;
    float from, to, duration;
    double start;  // game time when the motion begins (after the delay)
  };
  std::vector<Item> tweens_;
};

}  // namespace rebound
