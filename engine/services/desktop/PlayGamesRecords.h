// The texts of the desktop Play Games backend's files: the local player's profile and a saved
// game's metadata, read and written. Functions over text alone (no files, no threads), so the fuzz
// target reads them as the store does (PlayGamesStore.h).
//
// A reader accepts only what the fields can hold: an integer out of its field's range, a
// progress outside 0 to 100 or a negative played time is refused, never wrapped or clamped. What
// a reader takes, the writer writes back to a text the reader takes again as the same values.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "engine/services/PlayGames.h"

namespace rebound {

struct PlayGamesAchievementState {
  bool unlocked = false;
  double progress = 0;  // percent
  int steps = 0;
  friend bool operator==(const PlayGamesAchievementState&, const PlayGamesAchievementState&) = default;
};

struct PlayGamesProfile {
  std::string playerId;
  std::string name = "Desktop Player";
  std::map<std::string, PlayGamesAchievementState> achievements;
  std::map<std::string, int64_t> best;  // leaderboard id -> best score
  friend bool operator==(const PlayGamesProfile&, const PlayGamesProfile&) = default;
};

// "g" and 20 digits.
bool IsPlayerId(const std::string& id);

// Both readers throw std::runtime_error saying what is wrong, never quoting the text.
PlayGamesProfile ReadPlayGamesProfile(std::string_view text);
std::string PlayGamesProfileText(const PlayGamesProfile& p);
// The description, played time and modification time into `g`; `g` may be half filled when it
// throws.
void ReadSavedGameMetadata(std::string_view text, PlayGamesClient::SavedGame& g);
std::string SavedGameMetadataText(const PlayGamesClient::SavedGame& g);

}  // namespace rebound
