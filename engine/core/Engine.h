// The frame loop. One frame, in order:
//   1. advance the clock, read input (window or script) and show it to the touch handler; run the
//      work posted to the main thread, then the held results due by now (lockstep: MainThreadQueue.h);
//   2. physics: fixed steps, contact-began notices;
//   3. a back press to the screen that takes it (Input.h), clicks, then first-frame calls, then
//      every-frame calls, in attach order;
//   4. resume tasks whose wait is over, destroy the frames of ended ones; step tweens; step audio;
//   5. draw; apply a pending scene switch; reclaim destroyed objects (ended task frames first).
// A frame in which the trace's sink failed ends by throwing its error() (Trace.h).
// While the game stands still (Device::halted: the window without focus, the app in the
// background, the count-down after them) a frame only reads the clock, reads input (the touch
// handler sees it), runs the count-down and lets the renderer draw what changed
// (RenderSystem::DrawHeld): game time, the frame count, behaviours, tasks, posted work and sound
// all wait, and the first frame after it is an ordinary one (no jump in game time). The count-down
// starts once neither the focus nor the background holds the game (or when the window asks for
// one: a whole stay in the background seen in one poll), and runs on the clock's frame times, 3,
// 2, 1, a Device::kResumeCountdownStep each; a new hold starts it again from 3 when it ends.
#pragma once
#include <functional>
#include <memory>

#include "engine/base/Time.h"
#include "engine/core/Context.h"

namespace rebound {

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void Feed(Input& input, const Time& time) = 0;
};

class Engine {
 public:
  Engine(Context& ctx, std::unique_ptr<Clock> clock) : ctx_(ctx), clock_(std::move(clock)) {}
  void SetInputSource(InputSource* source) { input_ = source; }  // not owned
  void Frame();
  void RunFrames(uint64_t n) {
    for (uint64_t i = 0; i < n && !ctx_.device.quitRequested; ++i) Frame();
  }
  void RunSeconds(double gameSeconds);
  Clock& clock() { return *clock_; }

 private:
  void ReadInput();
  void HeldFrame();

  Context& ctx_;
  std::unique_ptr<Clock> clock_;
  InputSource* input_ = nullptr;
  bool audioPaused_ = false;
  bool counting_ = false;        // the count-down runs (Device::resumeCountdown is its digit)
  double countdownElapsed_ = 0;  // wall time since it began
};

}  // namespace rebound
