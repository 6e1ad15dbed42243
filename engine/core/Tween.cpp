/*
 * Each MoveLocal call queues an item with an absolute start time, and Step writes the interpolated
 * coordinate into the object, then drops items that finished or lost their target. Items run in
 * insertion order, so of two on one axis the later wins.
 */
#include "engine/core/Tween.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace rebound {

void Tweens::MoveLocal(GameObject* target, Axis axis, float from, float to, float duration, float delay) {
  if (!target) return;
  tweens_.push_back(Item{target, axis, from, to, duration, target->world().context().time.time + delay});
}

void Tweens::StopAll(GameObject* target) {
  const Ref<GameObject> r = target;
  std::erase_if(tweens_, [&](const Item& i) { return i.target == r; });
}

void Tweens::Step(double now) {
  for (size_t i = 0; i < tweens_.size(); ++i) {
    Item& t = tweens_[i];
    GameObject* go = t.target.Get();
    if (!go || now < t.start) continue;
    // Start 10, duration 2 and now 10.5 give k = 0.25; a duration of zero or less jumps straight
    // to `to`.
    const float k = t.duration > 0 ? static_cast<float>(std::min(1.0, (now - t.start) / t.duration)) : 1.0f;
    Vec3 p = go->localPosition();
    const float v = t.from + (t.to - t.from) * k;
    (t.axis == Axis::X ? p.x : t.axis == Axis::Y ? p.y : p.z) = v;
    go->SetLocalPosition(p);
    // An empty target marks the item for removal after the loop.
    if (k >= 1.0f) t.target.Reset();
  }
  std::erase_if(tweens_, [](const Item& i) { return !i.target; });
}

}  // namespace rebound
