/*
 * Fills the id fields from the settings by walking the achievement table, so a new row there is
 * read without a change to the loop.
 */
#include "game/social/GPGSIds.h"

#include <string>

#include "engine/core/Context.h"
#include "engine/platform/Settings.h"
#include "game/core/Singleton.h"
#include "game/data/Achievements.h"

namespace game {

GPGSIds::GPGSIds(const rebound::Settings& settings) {
  const auto read = [&](const char* member) { return settings.Get(std::string("GPGSIds.") + member); };
  // a.id is a pointer to member: it selects the field that receives the setting named by a.member.
  for (const AchievementRow& a : kAchievements) this->*a.id = read(a.member);
  this->*kTopScoreLeaderboard.id = read(kTopScoreLeaderboard.member);
}

GPGSIds::GPGSIds(rebound::Context& ctx) : GPGSIds(ctx.settings) {}

const GPGSIds& GPGSIds::Instance() { return Singleton::Plain<GPGSIds>(); }

}  // namespace game
