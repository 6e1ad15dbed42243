// --record FILE: the run as a replay (engine/input/Replay.h), with the data folder's state at the
// start (app/ReplayState.h). The header (seed, the replayable settings that differ from the
// build's, the state) is written at once, so a path that cannot be written fails before the run;
// the whole file again when the run ends. A setting that differs but a replay may not carry (an
// address, an id) is left out and named on stderr and in the file, never its value.
#pragma once
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/ReplayState.h"
#include "engine/core/Context.h"
#include "engine/input/Replay.h"

namespace rebound::app {

struct Recording {
  Recording(Context& ctx, InputSource* source, std::string header, StartState state)
      : recorder(ctx, source, std::move(header)), start(std::move(state)) {}
  InputRecorder recorder;
  StartState start;
};

// Null without --record; else the recorder standing between `source` and the frame loop. Make it
// after the data folder is open and before the game is installed.
std::unique_ptr<Recording> StartRecording(Context& ctx, const AppOptions& o, const Settings& defaults,
                                          InputSource* source);
// Writes the whole replay; throws std::runtime_error naming the file when it cannot.
void FinishRecording(const Context& ctx, const AppOptions& o, const Recording* recording);

}  // namespace rebound::app
