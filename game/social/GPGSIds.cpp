#include "game/social/GPGSIds.h"

#include <optional>
#include <string>

#include "engine/core/Context.h"
#include "engine/platform/Settings.h"
#include "game/data/Achievements.h"

namespace game {

GPGSIds::GPGSIds(const rebound::Settings& settings) {
  const auto read = [&](const char* member) { return settings.Get(std::string("GPGSIds.") + member); };
  for (const AchievementRow& a : kAchievements) this->*a.id = read(a.member);
  this->*kTopScoreLeaderboard.id = read(kTopScoreLeaderboard.member);
}

const GPGSIds& GPGSIds::Instance() {
  rebound::Context& ctx = rebound::Context::Current();
  // The context makes its plain instances without arguments: the slot holds the ids unmade.
  std::optional<GPGSIds>& ids = ctx.Plain<std::optional<GPGSIds>>();
  if (!ids) ids.emplace(ctx.settings);
  return *ids;
}

}  // namespace game
