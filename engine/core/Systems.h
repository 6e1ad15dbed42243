// Seams for the frame loop's optional systems. The core knows only these interfaces; physics,
// audio and rendering implement them over their libraries, and headless tests may leave any out.
#pragma once

namespace rebound {

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  // Runs the fixed steps covering `dt` of game time and dispatches contact-began notices.
  virtual void Step(float dt) = 0;
};

class AudioSystem {
 public:
  virtual ~AudioSystem() = default;
  virtual void Step(float dt) = 0;  // advances playback by dt of game time
  // Holds (and releases) whatever plays on its own clock; a mix driven by Step alone needs nothing.
  virtual void SetPaused(bool) {}
};

class RenderSystem {
 public:
  virtual ~RenderSystem() = default;
  virtual void Draw() = 0;
  // Instead of Draw, in a frame where the game stands still (Device::halted): draws only when
  // what it would show has changed since the last frame it drew (the hold began or its notice
  // changed, the window was uncovered or resized), never while the app is in the background,
  // and otherwise only keeps the loop from spinning.
  virtual void DrawHeld() {}
};

}  // namespace rebound
