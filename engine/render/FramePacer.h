// Frame pacing for a window whose swap does not wait for the display (vertical sync off, or a
// driver that refuses it): after each present the loop is held until a period after the last
// frame's release, so the frames come at the target rate however short each one ran. The
// schedule is kept from release to release rather than from each wake-up, so a sleep's overshoot
// is taken off the next wait instead of adding up; a frame that ran past its release starts the
// schedule again from its end, so a stall is never caught up by a burst of unpaced frames.
#pragma once
#include <functional>
#include <optional>

namespace rebound {

// The time the pacer reads and the wait it asks for, in seconds; a steady clock and a sleep
// unless replaced (a test gives its own, to see the waits without spending them).
struct PacingClock {
  std::function<double()> now;
  std::function<void(double)> wait;
  static PacingClock Steady();
};

class FramePacer {
 public:
  explicit FramePacer(PacingClock clock) : clock_(std::move(clock)) {}
  // After a frame is presented: holds it to 1 / fps since the last frame's release (the first
  // paced frame is not held). fps 0 or less: no limit.
  void Pace(int fps);
  // Pacing stops (the swap paces again): the next paced frame starts a new schedule.
  void Stop() { released_.reset(); }

 private:
  PacingClock clock_;
  std::optional<double> released_;  // when the last paced frame was let go
};

}  // namespace rebound
