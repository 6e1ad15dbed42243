#include "game/social/SocialManager.h"

#include "engine/core/Context.h"

namespace game {

SocialManager& SocialManager::Instance() { return rebound::Context::Current().Plain<SocialManager>(); }

bool SocialManager::IsLoggedIn() { return Instance().signedIn; }

void SocialManager::ShowAchievementsUI() { rebound::Context::Current().log.Info("achievements screen"); }
void SocialManager::ShowLeaderboardUI() { rebound::Context::Current().log.Info("leaderboard screen"); }

}  // namespace game
