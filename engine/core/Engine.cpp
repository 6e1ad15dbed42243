#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/GameObject.h"

namespace rebound {

void Engine::HeldFrame() {
  Context& c = ctx_;
  // The clock still runs (it measures from its last frame), so the frame after the hold lasts one
  // frame, not the whole time away. A hold or its end seen by this poll takes effect from the
  // next frame.
  const float dt = clock_->NextFrame();
  c.time.heldDeltaTime = dt;
  ReadInput();
  Device& d = c.device;
  if (d.paused || d.inBackground) {
    d.resumeCountdown = 0;
    counting_ = false;
  } else if (!counting_) {
    d.resumeCountdown = Device::kResumeCountdownFrom;
    countdownElapsed_ = 0;
    counting_ = true;
  } else {
    countdownElapsed_ += dt;
    // Steps counted with a little slack, so that frames summing to a step in floating point
    // (30 of 1/60 s) end it on the frame they reach it.
    const auto steps = static_cast<int>(std::floor(countdownElapsed_ / Device::kResumeCountdownStep + 1e-6));
    d.resumeCountdown = std::max(0, Device::kResumeCountdownFrom - steps);
    counting_ = d.resumeCountdown > 0;
  }
  if (c.renderer) c.renderer->DrawHeld();
}

void Engine::Frame() {
  Context& c = ctx_;
  const bool halted = c.device.halted();
  if (c.audio && halted != audioPaused_) {
    c.audio->SetPaused(halted);
    audioPaused_ = halted;
  }
  if (halted) {
    HeldFrame();
    return;
  }
  c.time.Advance(clock_->NextFrame());
  ReadInput();
  c.mainThread.RunPending(c.log, c.time.time);

  if (c.physics) c.physics->Step(c.time.deltaTime);

  if (std::function<void()> onBack = c.input.HandOverBack()) GuardedCall(c.log, "back", onBack);
  if (c.clickHandler)
    for (const Click& click : c.input.clicks()) GuardedCall(c.log, "click", [&] { c.clickHandler(click); });
  c.world.StartAndUpdateBehaviours();

  c.tasks.ResumeReady();
  c.tweens.Step(c.time.time);
  if (c.audio) c.audio->Step(c.time.deltaTime);

  if (c.renderer) c.renderer->Draw();
  c.ApplyPendingScene();
  c.world.Reclaim();
  // A run whose events no longer reach their file would go on as if they did.
  if (!c.trace.error().empty()) throw std::runtime_error(c.trace.error());
}

void Engine::ReadInput() {
  Context& c = ctx_;
  c.input.BeginFrame();
  if (input_) input_->Feed(c.input, c.time);
  if (c.touchHandler) GuardedCall(c.log, "touch", [&] { c.touchHandler(c.input); });
}

void Engine::RunSeconds(double gameSeconds) {
  // Measured on the unscaled clock, so a time scale of 0 cannot stall the run.
  const double end = ctx_.time.unscaledTime + gameSeconds;
  while (ctx_.time.unscaledTime + 1e-9 < end && !ctx_.device.quitRequested) Frame();
}

}  // namespace rebound
