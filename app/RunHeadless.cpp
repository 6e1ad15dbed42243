// The headless run: no window and no sound device, on a fixed-step clock or a replay's frame
// times, deterministic for a seed and a script. It draws only when a picture is asked for
// (--screenshot, --frames-dir) and mixes only when the mix is (--audio-capture).
#include <cstdio>
#include <memory>
#include <optional>

#include "app/FrameWriter.h"
#include "app/Recording.h"
#include "app/RunLoops.h"
#include "engine/audio/Mixer.h"
#include "engine/render/Renderer.h"
#include "game/GameApp.h"

namespace rebound::app {

int RunHeadless(Context& ctx, const AppOptions& o, const Replay* replay, const Settings& defaults) {
  std::fprintf(stderr, "seed: %u\n", ctx.random.seed());
  InputScript script = LoadInputScript(o);
  // On the fixed clock, network answers land by game time (engine/platform/http/Http.h), so a run is
  // the same whatever the servers' delays.
  ctx.mainThread.SetLockstep(true, ctx.settings.GetFloat("network.headlessLatency"));
  std::unique_ptr<Clock> clock;
  if (replay)
    clock = std::make_unique<ReplayClock>(*replay);
  else
    clock = std::make_unique<FixedClock>(o.fps);
  Engine engine(ctx, std::move(clock));
  game::AutoPlayer bot;
  CombinedInput input;
  input.script = &script;
  input.bot = o.autoplay ? &bot : nullptr;
  std::optional<ReplayInput> played;
  if (replay) played.emplace(ctx, *replay);
  const auto recording = StartRecording(ctx, o, defaults, &input);
  engine.SetInputSource(played      ? static_cast<InputSource*>(&*played)
                        : recording ? static_cast<InputSource*>(&recording->recorder)
                                    : &input);
  // Headless sound is the loopback device, mixed by the game clock: deterministic and capturable.
  // Nobody hears a headless run, so the mix is made only when it is captured; the sources keep
  // their playback state on the game clock either way, so the run is the same without it.
  Mixer* mix = nullptr;
  if (!o.audioCapture.empty()) {
    auto audio = OpenMixer(ctx, Mixer::Output::Loopback);
    mix = audio.get();
    mix->SetCapture(true);
    ctx.audio = std::move(audio);
  }
  Renderer* screen = nullptr;
  if (!o.screenshot.empty() || !o.framesDir.empty()) {
    RendererOptions ro;
    ro.offscreen = true;
    auto renderer = OpenRenderer(ctx, ro);
    renderer->SetDrawEachFrame(false);  // only the frames asked for are drawn
    screen = renderer.get();
    if (o.framesDir.empty()) {
      ctx.renderer = std::move(renderer);
    } else {
      auto frames = std::make_unique<FramesThenRenderer>();
      frames->writer = std::make_unique<FrameWriter>(*renderer, o.framesDir, o.framesEvery);
      frames->screen = std::move(renderer);
      ctx.renderer = std::move(frames);
    }
  }
  game::InstallGame(ctx);
  game::StartGame(ctx);
  if (replay)
    engine.RunFrames(replay->frames.size());
  else if (o.frames)
    engine.RunFrames(*o.frames);
  else if (o.seconds)
    engine.RunSeconds(*o.seconds);
  else if (!o.script.empty()) {
    while (!script.finished() && !ctx.device.quitRequested) engine.Frame();
    engine.Frame();  // let the last command's effects land
  } else {
    engine.RunSeconds(10.0);
  }
  // Both ends take the trace's hash here, right after the last frame.
  if (played) played->CheckEnd();
  FinishRecording(ctx, o, recording.get());
  WriteOutputs(o, screen, mix);
  return EndRun(ctx);
}

}  // namespace rebound::app
