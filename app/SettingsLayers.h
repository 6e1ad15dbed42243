// The run's settings, in layers: the build's defaults (settings.json in the assets), the user's
// file ($XDG_CONFIG_HOME/rebound/settings.json), then each --set. A replay brings the settings that
// shape play (Settings::IsReplayable) and nothing else: for those the user's file is ignored and
// a --set must agree with the replay; every other key (secrets, ids, addresses) keeps this
// machine's layers, and a replay naming one is refused.
#pragma once
#include "app/AppOptions.h"
#include "engine/core/Context.h"
#include "engine/input/Replay.h"

namespace rebound::app {

// Into ctx.settings, the defaults read through ctx.resources' sources; `defaults` gets the build's
// layer alone, which a recording is told apart from. Throws std::runtime_error on a value out of its range or
// a --set the replay contradicts.
void LoadSettings(Context& ctx, const AppOptions& o, const Replay* replay, Settings& defaults);

}  // namespace rebound::app
