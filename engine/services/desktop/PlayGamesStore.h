// The desktop Play Games backend's files: the local player's profile ("playgames/profile.json")
// and the saved games ("playgames/saved/<name>.bin" with "<name>.json") in the data folder, each
// written atomically.
//
// A file is read only within the cap of its kind, and nothing is written over a file that could
// not be read: one that is unreadable, larger than its cap or damaged is kept aside first
// (KeepAside), and where even that fails it is left as it is and the write does not happen.
//
// Threads: the worker's alone (PlayGamesWorker.h); nothing here logs. What a request has to say
// goes into its PlayGamesNotes, which the main thread writes to the log with the answer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/Files.h"
#include "engine/services/PlayGames.h"
#include "engine/services/desktop/PlayGamesRecords.h"

namespace rebound {

// Log lines made on the worker, written on the main thread with the answer.
struct PlayGamesNotes {
  std::vector<std::pair<Log::Level, std::string>> lines;
  void Info(std::string s) { lines.emplace_back(Log::Level::Info, std::move(s)); }
  void Warning(std::string s) { lines.emplace_back(Log::Level::Warning, std::move(s)); }
  void Error(std::string s) { lines.emplace_back(Log::Level::Error, std::move(s)); }
};

// The most each kind of file holds. A saved game's data is this game's save text, so it has the
// save file's cap: a larger one could never be loaded.
inline constexpr size_t kPlayGamesProfileCap = 1024 * 1024;
inline constexpr size_t kSavedGameMetadataCap = 1024 * 1024;
inline constexpr size_t kSavedGameDataCap = kSaveFileCap;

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
  // The profile can neither be read nor kept aside: it stays untouched, and every sign-in of this
  // process fails (said once, by the Load that found it).
  bool refused = false;
  PlayGamesProfile profile;

  // What interrupted writes left in the profile's and the saved games' folders goes (the
  // folder's one game process calls this at start, before any write of its own).
  void RemoveStaleTemporaries(PlayGamesNotes& notes) const;
  // Loads the profile, or starts one with `newId`. False when no profile could be kept. A
  // damaged, unreadable or oversized profile is kept aside and a new player starts.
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

  // The stored metadata of `name`; a damaged, unreadable or oversized file reads as empty
  // metadata with a warning (and is kept aside by the next commit).
  SavedGame Describe(const std::string& name, PlayGamesNotes& notes) const;
  // Every stored saved game, newest first (then by name).
  std::vector<SavedGame> List(PlayGamesNotes& notes) const;
  // A game opened but never committed reads as empty; data over its cap is not read.
  bool Read(const std::string& name, std::vector<uint8_t>& data, PlayGamesNotes& notes) const;
  // Stamps `game` with the time of the commit. Data over its cap is refused.
  bool Commit(SavedGame& game, const std::vector<uint8_t>& data, PlayGamesNotes& notes);
  bool Delete(const std::string& name, PlayGamesNotes& notes);
};

// A request's file work: runs on the worker against the store and returns the answer, which runs
// on the main thread.
using PlayGamesWork = std::function<std::function<void()>(PlayGamesStore&, PlayGamesNotes&)>;

}  // namespace rebound
