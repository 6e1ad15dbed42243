// The desktop Play Games backend's files: the local player's profile ("playgames/profile.json")
// and the saved games ("playgames/saved/<name>.bin" with "<name>.json") in the data folder, each
// written atomically.
//
// Threads: the worker's alone (PlayGamesWorker.h); nothing here logs. What a request has to say
// goes into its PlayGamesNotes, which the main thread writes to the log with the answer.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/services/PlayGames.h"

namespace rebound {

// Log lines made on the worker, written on the main thread with the answer.
struct PlayGamesNotes {
  std::vector<std::pair<Log::Level, std::string>> lines;
  void Info(std::string s) { lines.emplace_back(Log::Level::Info, std::move(s)); }
  void Warning(std::string s) { lines.emplace_back(Log::Level::Warning, std::move(s)); }
  void Error(std::string s) { lines.emplace_back(Log::Level::Error, std::move(s)); }
};

struct PlayGamesAchievementState {
  bool unlocked = false;
  double progress = 0;  // percent
  int steps = 0;
};

struct PlayGamesProfile {
  std::string playerId;
  std::string name = "Desktop Player";
  std::map<std::string, PlayGamesAchievementState> achievements;
  std::map<std::string, int64_t> best;  // leaderboard id -> best score
};

// The service's rule for saved game names: 1 to 100 of letters, digits and "-._~", not starting
// with a dot (which also keeps every name inside the saved games folder).
bool IsSavedGameName(const std::string& name);

struct PlayGamesStore {
  using SavedGame = PlayGamesClient::SavedGame;

  explicit PlayGamesStore(const std::string& dataFolder);

  const std::string folder;
  const std::string profilePath;
  const std::string savedFolder;
  bool loaded = false;
  PlayGamesProfile profile;

  // Loads the profile, or starts one with `newId`. False when no profile could be kept. A damaged
  // profile is kept aside (KeepAside) and a new player starts.
  bool Load(const std::string& newId, PlayGamesNotes& notes);
  bool Write(const PlayGamesProfile& p, PlayGamesNotes& notes);

  // Applies `change` to a copy and keeps it only once it is on disk.
  template <class F>
  bool Change(PlayGamesNotes& notes, F&& change) {
    if (!loaded) return false;
    PlayGamesProfile next = profile;
    change(next);
    if (!Write(next, notes)) return false;
    profile = std::move(next);
    return true;
  }

  std::string DataPath(const std::string& name) const { return savedFolder + "/" + name + ".bin"; }
  std::string MetaPath(const std::string& name) const { return savedFolder + "/" + name + ".json"; }

  // The stored metadata of `name`; a damaged file reads as empty metadata with a warning.
  SavedGame Describe(const std::string& name, PlayGamesNotes& notes) const;
  // Every stored saved game, newest first (then by name).
  std::vector<SavedGame> List(PlayGamesNotes& notes) const;
  // A game opened but never committed reads as empty.
  bool Read(const std::string& name, std::vector<uint8_t>& data, PlayGamesNotes& notes) const;
  // Stamps `game` with the time of the commit.
  bool Commit(SavedGame& game, const std::vector<uint8_t>& data, PlayGamesNotes& notes);
  bool Delete(const std::string& name, PlayGamesNotes& notes);
};

// A request's file work: runs on the worker against the store and returns the answer, which runs
// on the main thread.
using PlayGamesWork = std::function<std::function<void()>(PlayGamesStore&, PlayGamesNotes&)>;

}  // namespace rebound
