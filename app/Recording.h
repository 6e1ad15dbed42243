// --record FILE: the run as a replay (engine/input/Replay.h). The header (seed, the settings that
// differ from the build's) is written at once, so a path that cannot be written fails before
// the run; the whole file again when the run ends.
#pragma once
#include <memory>

#include "app/AppOptions.h"
#include "engine/core/Context.h"
#include "engine/input/Replay.h"

namespace rebound::app {

// Null without --record; else the recorder standing between `source` and the frame loop.
std::unique_ptr<InputRecorder> StartRecording(Context& ctx, const AppOptions& o, const Settings& defaults,
                                              InputSource* source);
void FinishRecording(const AppOptions& o, const InputRecorder* recorder);

}  // namespace rebound::app
