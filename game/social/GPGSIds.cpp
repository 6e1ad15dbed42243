#include "game/social/GPGSIds.h"

#include "engine/core/Context.h"

namespace game {

GPGSIds::GPGSIds() {
  const rebound::Settings& s = rebound::Context::Current().settings;
  achievement_jogger = s.Get("GPGSIds.achievement_jogger");
  achievement_sprinter = s.Get("GPGSIds.achievement_sprinter");
  achievement_runner = s.Get("GPGSIds.achievement_runner");
  achievement_marathoner = s.Get("GPGSIds.achievement_marathoner");
  achievement_iron_man = s.Get("GPGSIds.achievement_iron_man");
  leaderboard_top_score = s.Get("GPGSIds.leaderboard_top_score");
}

const GPGSIds& GPGSIds::Instance() { return rebound::Context::Current().Plain<GPGSIds>(); }

}  // namespace game
