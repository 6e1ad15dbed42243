// The data folder's state at the start of a run, as a recording carries it and a replay starts
// from it (the "state" lines of engine/input/Script.h):
//   state save {...}     the save record's fields (GameInfo.dat), as `rebound save decode` shows them
//   state profile {...}  the desktop Play Games profile (playgames/profile.json)
//   state prefs {...}    of the preferences (prefs.json), those the run read, as they were at its start
// A part the folder did not hold has no line. No secret is in any of them: the save's key stays
// with each machine, which encodes the seeded save with its own. The Play Games saved games and
// the analytics file are not carried: a run that loads a saved game plays differently elsewhere,
// and its replay says so (the trace's hash).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Context.h"
#include "engine/input/Replay.h"
#include "engine/platform/Preferences.h"

namespace rebound::app {

inline constexpr const char* kPreferencesFileName = "prefs.json";

struct StartState {
  std::string lines;  // the save and profile lines
  Preferences prefs;  // the store as it was; its line comes at the end (PrefsLine)
  // Each part that was there but could not be read: "<file> (<why>)".
  std::vector<std::string> notCarried;
};

// Reads `ctx.dataFolder` once its preferences are open and before the game starts.
StartState ReadStartState(const Context& ctx);
// The prefs line: of the start's store, the keys `now` was asked for since it opened.
std::string PrefsLine(const StartState& start, const Preferences& now);

// The files a replay's state makes, as paths in the data folder with their bytes, the save
// encoded with `settings`' key. Throws std::runtime_error "<file>:<line>: ..." for a state that
// names no part or does not hold what its part needs.
std::vector<std::pair<std::string, std::string>> ReplayStateFiles(const Replay& replay,
                                                                  const Settings& settings);
// Writes them into `folder`.
void SeedDataFolder(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace rebound::app
