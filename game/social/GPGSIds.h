// The Play Games resource ids of the game's achievements and its leaderboard. They belong to the
// Play Games project, so they are settings ("GPGSIds.<name>", the names listed in
// game/data/Achievements.h), read when the instance is made.
#pragma once
#include <string>

namespace rebound {
class Context;
class Settings;
}  // namespace rebound

namespace game {

class GPGSIds {
 public:
  explicit GPGSIds(const rebound::Settings& settings);
  explicit GPGSIds(rebound::Context& ctx);  // from the context's settings
  // The context's instance, made from its settings on first use.
  static const GPGSIds& Instance();

  std::string achievement_jogger;
  std::string achievement_sprinter;
  std::string achievement_runner;
  std::string achievement_marathoner;
  std::string achievement_iron_man;
  std::string leaderboard_top_score;
};

}  // namespace game
