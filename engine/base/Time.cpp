/*
 * Measures a frame from the previous reading of the clock, sleeps off what it lacks, and clamps
 * the result.
 */
#include "engine/base/Time.h"

#include <algorithm>
#include <thread>

namespace rebound {

float RealClock::NextFrame() {
  if (first_) {
    first_ = false;
    last_ = Steady::now();
    return static_cast<float>(minFrame_ > 0 ? minFrame_ : 1.0 / 60.0);
  }
  auto now = Steady::now();
  double elapsed = std::chrono::duration<double>(now - last_).count();
  if (elapsed < minFrame_) {
    std::this_thread::sleep_for(std::chrono::duration<double>(minFrame_ - elapsed));
    now = Steady::now();
    elapsed = std::chrono::duration<double>(now - last_).count();
  }
  // Stored before the clamp, so a stall's excess is lost: after 2 s the frame reports 0.1.
  last_ = now;
  return static_cast<float>(std::min(elapsed, double{kMaxFrameTime}));
}

}  // namespace rebound
