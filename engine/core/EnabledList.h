// The enabled components of one type in a world, in attach order, kept by the components
// themselves (OnEnable adds, OnDisable removes). A system that wants every audio source or
// camera reads this list instead of scanning the world each frame. OnDisable always comes before
// a component is destroyed, so the raw pointers here are always live. Main thread only.
#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/Component.h"

namespace rebound {

class EnabledListBase {
 public:
  virtual ~EnabledListBase() = default;
};

template <class T>
class EnabledList : public EnabledListBase {
 public:
  void Add(T* c) {
    const auto at = std::upper_bound(items_.begin(), items_.end(), c, Earlier);
    if (at != items_.begin() && *(at - 1) == c) return;
    items_.insert(at, c);
  }
  void Remove(T* c) {
    const auto at = std::lower_bound(items_.begin(), items_.end(), c, Earlier);
    if (at != items_.end() && *at == c) items_.erase(at);
  }
  const std::vector<T*>& items() const { return items_; }

 private:
  static bool Earlier(const T* a, const T* b) { return a->attachOrder() < b->attachOrder(); }
  std::vector<T*> items_;
};

}  // namespace rebound
