// The two ways a run goes once the context is set up and the services are in their slots: in a
// window on the wall clock, or headless on a fixed-step clock (or a replay's frame times). Each
// installs and starts the game, runs its frames, finishes a recording and returns the exit code.
#pragma once
#include <stdexcept>

#include "app/AppOptions.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Engine.h"
#include "engine/input/Replay.h"
#include "engine/input/Script.h"
#include "engine/render/Renderer.h"
#include "game/gameplay/AutoPlayer.h"

namespace rebound::app {

int RunWindowed(Context& ctx, const AppOptions& o, const Settings& defaults);
int RunHeadless(Context& ctx, const AppOptions& o, const Replay* replay, const Settings& defaults);

// --script FILE's commands, or none.
InputScript LoadInputScript(const AppOptions& o);
// Once the frames have run: the last frame as --screenshot asks (drawn again from the state the
// frame loop left, so it is the frame last shown) and the run's mix as --audio-capture asks.
// Throws std::runtime_error when a file cannot be written.
void WriteOutputs(const AppOptions& o, Renderer* screen, const Mixer* mix);
// Both runs' last step: the world ends (its last events reach the trace), then the trace's file
// is closed. A trace that could not be written whole ends the run with its error, not 0.
inline int EndRun(Context& ctx) {
  ctx.world.DestroyAll();
  ctx.trace.Close();
  if (!ctx.trace.error().empty()) throw std::runtime_error(ctx.trace.error());
  return 0;
}

// What the frame loop reads: the window's events, the script's commands, then the bot, each when
// it is in use.
struct CombinedInput : InputSource {
  InputSource* window = nullptr;
  InputScript* script = nullptr;
  game::AutoPlayer* bot = nullptr;
  void Feed(Input& in, const Time& t) override {
    if (window) window->Feed(in, t);
    if (script) script->Feed(in, t);
    if (bot) bot->Feed(in, t);
  }
};

}  // namespace rebound::app
