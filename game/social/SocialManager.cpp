#include "game/social/SocialManager.h"

#include "engine/core/Context.h"

namespace game {

SocialManager& SocialManager::Instance() { return rebound::Context::Current().Plain<SocialManager>(); }

bool SocialManager::IsLoggedIn() { return Instance().signedIn; }

void SocialManager::ShowAchievementsUI() { rebound::Context::Current().log.Info("achievements screen"); }
void SocialManager::ShowLeaderboardUI() { rebound::Context::Current().log.Info("leaderboard screen"); }
void SocialManager::ShowSelectUI(bool isSaving) {
  rebound::Context::Current().log.Info(isSaving ? "saved games: choose a slot to save"
                                                : "saved games: choose a slot to load");
}

}  // namespace game
