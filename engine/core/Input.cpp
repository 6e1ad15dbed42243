#include "engine/core/Input.h"

namespace rebound {

void Input::BeginFrame() {
  backDown_ = false;
  clicks_.clear();
  // A touch that ended last frame is gone; one that began last frame is now held.
  if (!touches_.empty()) {
    if (touches_[0].phase == TouchPhase::Ended)
      touches_.clear();
    else
      touches_[0].phase = TouchPhase::Stationary;
  }
}

void Input::SetFinger(bool down, Vec2 position) {
  if (down) {
    if (touches_.empty() || touches_[0].phase == TouchPhase::Ended) {
      touches_.assign(1, Touch{0, position, TouchPhase::Began});
    } else if (touches_[0].position.x != position.x || touches_[0].position.y != position.y) {
      touches_[0].position = position;
      if (touches_[0].phase != TouchPhase::Began) touches_[0].phase = TouchPhase::Moved;
    }
  } else if (!touches_.empty()) {
    touches_[0].phase = TouchPhase::Ended;
  }
  fingerDown_ = down;
}

}  // namespace rebound
