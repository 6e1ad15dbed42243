// The windowed run: the window, the sound device (silent when none opens) and the wall clock.
// The clock only measures each frame: the window paces the loop, by its swap with vertical sync
// on, else to the device's target frame rate, both as the game sets them at its boot.
//
// The run's options hold as they do headless: --frames and --seconds close the window after
// that many frames or that much game time (time away from the window does not count), --script
// feeds its commands by game time beside the player, --screenshot keeps the last frame as the
// window showed it (its size, letterboxed canvas only) and --audio-capture the run's mix.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "app/Recording.h"
#include "app/RunLoops.h"
#include "engine/audio/Mixer.h"
#include "engine/render/Renderer.h"
#include "game/GameApp.h"

namespace rebound::app {
namespace {

// --audio-capture in a window. OpenAL gives no way to read back what a sound device plays, so a
// loopback mixer beside it mixes the same sources over the same game time, and its mix is the
// file: what the device plays, sample for sample the game's, without the device's own resampling.
struct DeviceAndCapture : AudioSystem {
  std::unique_ptr<Mixer> device;  // null when the mixer's module did not load: silent, still captured
  std::unique_ptr<Mixer> capture;
  void Step(float dt) override {
    if (device) device->Step(dt);
    capture->Step(dt);
  }
  void SetPaused(bool paused) override {
    if (device) device->SetPaused(paused);
    capture->SetPaused(paused);
  }
};

std::unique_ptr<Mixer> OpenDevice(Context& ctx) {
  try {
    return OpenMixer(ctx, Mixer::Output::Device);  // silent when no device opens
  } catch (const std::exception& e) {
    ctx.log.Warning(std::string("audio: ") + e.what() + "; playing silent");
    return nullptr;
  }
}

}  // namespace

int RunWindowed(Context& ctx, const AppOptions& o, const Settings& defaults) {
  std::fprintf(stderr, "seed: %u\n", ctx.random.seed());
  InputScript script = LoadInputScript(o);
  // The capture opens first: when it cannot, the run stops before a window shows.
  Mixer* mix = nullptr;
  if (!o.audioCapture.empty()) {
    auto both = std::make_unique<DeviceAndCapture>();
    both->capture = OpenMixer(ctx, Mixer::Output::Loopback);
    both->capture->SetCapture(true);
    mix = both->capture.get();
    both->device = OpenDevice(ctx);
    ctx.audio = std::move(both);
  }
  auto renderer = OpenRenderer(ctx, RendererOptions{});
  Renderer* window = renderer.get();
  ctx.renderer = std::move(renderer);
  if (!mix) ctx.audio = OpenDevice(ctx);
  Engine engine(ctx, std::make_unique<RealClock>(0.0f));
  game::AutoPlayer bot;
  CombinedInput input;
  input.window = &window->windowInput();
  input.script = o.script.empty() ? nullptr : &script;
  input.bot = o.autoplay ? &bot : nullptr;
  // Frame times are recorded with the input: a replay plays this wall clock's steps back exactly.
  const auto recording = StartRecording(ctx, o, defaults, &input);
  engine.SetInputSource(recording ? static_cast<InputSource*>(&recording->recorder) : &input);
  game::InstallGame(ctx);
  game::StartGame(ctx);
  if (o.frames)
    engine.RunFrames(*o.frames);
  else if (o.seconds)
    engine.RunSeconds(*o.seconds);
  else
    while (!ctx.device.quitRequested) engine.Frame();
  WriteOutputs(o, window, mix);
  FinishRecording(ctx, o, recording.get());
  return EndRun(ctx);
}

}  // namespace rebound::app
