/*
 * Passes sign-in, achievement and leaderboard calls on to the Play Games client and handles their
 * results. A sign-in without a callback ends in CallbackSign, which updates DataManager's login
 * state or, on failure, shows a toast and signs out. Result handlers that need the manager look it
 * up through Instance() when they run.
 */
#include "game/social/SocialManager.h"

#include "engine/core/Context.h"
#include "game/core/Singleton.h"
#include "game/data/DataManager.h"
#include "game/ui/ShowToast.h"

namespace game {

using rebound::PlayGamesClient;

SocialManager& SocialManager::Instance() { return Singleton::Plain<SocialManager>(); }

PlayGamesClient& SocialManager::Client() const { return *ctx_.services.playGames; }

bool SocialManager::IsLoggedIn() { return Instance().Client().isAuthenticated(); }

void SocialManager::Initialize() {
  // Configure runs once for each manager instance; later calls do nothing.
  if (_isInitialized) return;
  Client().Configure(/*enableSavedGames=*/true, /*debugLog=*/true);
  _isInitialized = true;
}

void SocialManager::SignIn(Callback callback) {
  // The handler outlives this call; it reaches the manager through the context again rather
  // than holding `this`, which a test's fresh context would leave dangling.
  Client().Authenticate([callback = std::move(callback)](bool ok) {
    SocialManager& self = Instance();
    self.ctx_.trace.Emit("signin").Bool("ok", ok);
    // A caller's callback replaces CallbackSign: DataManager is then not updated here and no toast
    // is shown, so the caller has to handle both outcomes.
    if (callback)
      callback(ok);
    else
      self.CallbackSign(ok);
  });
}

void SocialManager::CallbackSign(bool success) {
  DataManager* data = DataManager::Instance();
  if (success) {
    // Without a DataManager the sign-in still stands, but nothing records it.
    if (data) {
      data->LoggedUser = true;
      data->CurrentLogin = true;
      data->SetUserId(GetID());
    }
    return;
  }
  ShowToast::Instance().OnMessage("Login Failed !");
  // LoggedUser is left alone, so a true from an earlier successful sign-in survives this failure.
  if (data) data->CurrentLogin = false;
  SignOut();
}

void SocialManager::SignOut() { Client().SignOut(); }

std::string SocialManager::GetID() const { return Client().PlayerId(); }
std::string SocialManager::GetName() const { return Client().PlayerName(); }
std::string SocialManager::GetUserDisplayName() const { return Client().DisplayName(); }
// The client keeps one e-mail for the player, so the local user's and the client's are the same.
std::string SocialManager::GetEmail() const { return Client().Email(); }

std::vector<std::string> SocialManager::GetFriends() {
  PlayGamesClient& client = Client();
  // No callback waits for the load; the list returned is whatever the client holds right after the
  // request.
  client.LoadFriends(nullptr);
  return client.Friends();
}

void SocialManager::ShowAchievementsUI() {
  ctx_.log.Info("achievements screen");
  Client().ShowAchievementsUI();
}

void SocialManager::ShowLeaderboardUI() {
  ctx_.log.Info("leaderboard screen");
  Client().ShowLeaderboardUI();
}

void SocialManager::ReportAchievement(const std::string& achievementID, float percent, Callback callback) {
  Client().ReportProgress(achievementID, percent,
                          [achievementID, percent, callback = std::move(callback)](bool ok) {
                            // Only a completed achievement is traced: an accepted report of 50
                            // percent reaches the callback but leaves no event.
                            if (ok && percent >= 100.0f)
                              Instance().ctx_.trace.Emit("achievement").Str("id", achievementID);
                            if (callback) callback(ok);
                          });
}

void SocialManager::IncrementAchievement(const std::string& achievementID, int steps, Callback callback) {
  // The callback goes straight to the client, so unlike ReportAchievement this emits no trace
  // event.
  Client().IncrementAchievement(achievementID, steps, std::move(callback));
}

void SocialManager::PostingScoreLeaderboard(const std::string& leaderboardid, int64_t score) {
  Client().ReportScore(score, leaderboardid, [score](bool ok) {
    // Failed posts are traced too, with ok false.
    Instance().ctx_.trace.Emit("leaderboard").Int("score", score).Bool("ok", ok);
  });
}

}  // namespace game
