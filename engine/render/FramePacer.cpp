/*
 * Waits out what is left of a frame's period and keeps the release time for the next.
 */
#include "engine/render/FramePacer.h"

#include <chrono>
#include <thread>

namespace rebound {

PacingClock PacingClock::Steady() {
  return {[] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
          },
          [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }};
}

void FramePacer::Pace(int fps) {
  if (fps <= 0) {
    Stop();
    return;
  }
  const double now = clock_.now();
  const double due = released_ ? *released_ + 1.0 / fps : now;
  if (due > now) {
    clock_.wait(due - now);
    // Keeps the due time, not the wake-up: at 50 fps, due 1.02 but woken at 1.023, the next is due
    // at 1.04.
    released_ = due;
  } else {
    released_ = now;
  }
}

}  // namespace rebound
