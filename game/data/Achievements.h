// The game's achievements and its leaderboard, one table: each achievement's Play Games id (a
// GPGSIds member, read from the setting "GPGSIds.<member>"), its name in the game's Play Games
// project and the best score that unlocks it, in the order of the save's AchievementsClearList.
// The ids, the unlocks at the end of a run (Achievements.cpp) and the project a stand-in backend
// is given (PlayGamesProject) are all read from here.
#pragma once
#include <cstdint>
#include <iterator>
#include <string>

#include "engine/services/PlayGamesCatalogue.h"
#include "game/social/GPGSIds.h"

namespace game {

struct AchievementRow {
  const char* member;  // the GPGSIds member, also the end of its setting's key
  std::string GPGSIds::*id;
  const char* name;
  int32_t threshold;  // the best score that unlocks it
};
inline constexpr AchievementRow kAchievements[] = {
    {"achievement_jogger", &GPGSIds::achievement_jogger, "Jogger", 50},
    {"achievement_sprinter", &GPGSIds::achievement_sprinter, "Sprinter", 100},
    {"achievement_runner", &GPGSIds::achievement_runner, "Runner", 200},
    {"achievement_marathoner", &GPGSIds::achievement_marathoner, "Marathoner", 400},
    {"achievement_iron_man", &GPGSIds::achievement_iron_man, "Iron Man", 800},
};
inline constexpr int32_t kAchievementCount = static_cast<int32_t>(std::size(kAchievements));

struct LeaderboardRow {
  const char* member;
  std::string GPGSIds::*id;
  const char* name;
};
inline constexpr LeaderboardRow kTopScoreLeaderboard{"leaderboard_top_score", &GPGSIds::leaderboard_top_score,
                                                     "Top Score"};

// The game's Play Games project under `ids`, for a backend that stands in for the service.
rebound::PlayGamesCatalogue PlayGamesProject(const GPGSIds& ids);

}  // namespace game
