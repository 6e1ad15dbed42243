// The windowed run: the window, the sound device (silent when none opens) and the wall clock.
// The clock only measures each frame: the window paces the loop, by its swap with vertical sync
// on, else to the device's target frame rate, both as the game sets them at its boot.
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

int RunWindowed(Context& ctx, const AppOptions& o, const Settings& defaults) {
  std::fprintf(stderr, "seed: %u\n", ctx.random.seed());
  auto renderer = OpenRenderer(ctx, RendererOptions{});
  Renderer* window = renderer.get();
  ctx.renderer = std::move(renderer);
  try {
    ctx.audio = OpenMixer(ctx, Mixer::Output::Device);  // silent when no device opens
  } catch (const std::exception& e) {
    ctx.log.Warning(std::string("audio: ") + e.what() + "; playing silent");
  }
  Engine engine(ctx, std::make_unique<RealClock>(0.0f));
  game::AutoPlayer bot;
  CombinedInput input;
  input.window = &window->windowInput();
  input.bot = o.autoplay ? &bot : nullptr;
  // Frame times are recorded with the input: a replay plays this wall clock's steps back exactly.
  const auto recording = StartRecording(ctx, o, defaults, &input);
  engine.SetInputSource(recording ? static_cast<InputSource*>(&recording->recorder) : &input);
  game::InstallGame(ctx);
  game::StartGame(ctx);
  while (!ctx.device.quitRequested) engine.Frame();
  FinishRecording(ctx, o, recording.get());
  return EndRun(ctx);
}

}  // namespace rebound::app
