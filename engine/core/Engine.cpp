#include "engine/core/Engine.h"

#include <stdexcept>

#include "engine/core/GameObject.h"

namespace rebound {

void Engine::Frame() {
  Context& c = ctx_;
  if (c.audio && c.device.paused != audioPaused_) {
    c.audio->SetPaused(c.device.paused);
    audioPaused_ = c.device.paused;
  }
  if (c.device.paused) {
    // The clock still runs (it paces the loop and measures from its last frame), so the frame
    // after the pause lasts one frame, not the whole time away. A pause or resume seen by this
    // poll takes effect from the next frame.
    clock_->NextFrame();
    ReadInput();
    if (c.renderer) c.renderer->Draw();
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
