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
};

}  // namespace rebound
