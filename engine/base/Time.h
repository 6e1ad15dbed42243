// The clock the game reads. deltaTime is scaled by timeScale; time is the sum of scaled frame
// times (game time). Headless runs step a fixed 1/fps; windowed runs measure real time.
#pragma once
#include <chrono>
#include <cstdint>

namespace rebound {

// The longest frame the window clock hands out: a stall beyond it is dropped rather than
// simulated in one huge step. Physics sizes its per-frame step budget from this, so game time
// and simulated time stay equal for every frame that clock can produce (at time scale 1).
inline constexpr float kMaxFrameTime = 0.1f;

struct Time {
  float deltaTime = 0;          // scaled frame time, seconds
  float unscaledDeltaTime = 0;  // seconds
  double time = 0;              // game time, seconds
  double unscaledTime = 0;
  uint64_t frameCount = 0;
  // The clock's step of the last held frame (Device::halted), in which game time stands still.
  float heldDeltaTime = 0;
  float timeScale = 1;
  float fixedDeltaTime = 1.0f / 60.0f;

  void Advance(float unscaledDt) {
    unscaledDeltaTime = unscaledDt;
    deltaTime = unscaledDt * timeScale;
    time += deltaTime;
    unscaledTime += unscaledDt;
    ++frameCount;
  }
};

// Produces each frame's unscaled duration.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual float NextFrame() = 0;
};

// Deterministic: every frame lasts exactly 1/fps (not clamped: a test may ask for long frames).
class FixedClock : public Clock {
 public:
  explicit FixedClock(float fps) : step_(1.0f / fps) {}
  float NextFrame() override { return step_; }

 private:
  float step_;
};

// Wall clock, capped at the target frame rate (it sleeps off the rest of a short frame) and
// clamped so a stall does not become one huge step.
class RealClock : public Clock {
 public:
  explicit RealClock(float targetFps) { SetTargetFps(targetFps); }
  void SetTargetFps(float fps) { minFrame_ = fps > 0 ? 1.0 / fps : 0; }
  float NextFrame() override;

 private:
  using Steady = std::chrono::steady_clock;
  double minFrame_ = 0;
  Steady::time_point last_ = Steady::now();
  bool first_ = true;
};

}  // namespace rebound
