// The game's only door to Play Games: configuration, sign-in, the signed-in player, the
// service's achievements and leaderboard screens, progress reports and score posts, and the
// saved games. A plain manager over the context's Play Games client (ctx.services.playGames);
// the client answers on the main thread, so every handler here runs there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace game {

class SocialManager {
 public:
  using Callback = std::function<void(bool success)>;

  static SocialManager& Instance();
  // True while the client's player is signed in; read live from the client.
  static bool IsLoggedIn();

  // Once: the client with saved games and its own debug log on.
  void Initialize();
  bool IsInitialized() const { return _isInitialized; }
  // With a callback only the callback hears the result; without one CallbackSign does.
  void SignIn(Callback callback);
  void CallbackSign(bool success);
  void SignOut();

  std::string GetID() const;
  std::string GetName() const;
  std::string GetUserDisplayName() const;
  std::string GetEmail() const;
  // The friends held right now (the load it starts is not waited for); empty when none.
  std::vector<std::string> GetFriends();

  void ShowAchievementsUI();
  void ShowLeaderboardUI();
  void ReportAchievement(const std::string& achievementID, float percent, Callback callback);
  void IncrementAchievement(const std::string& achievementID, int steps, Callback callback);
  void PostingScoreLeaderboard(const std::string& leaderboardid, int64_t score);

  void ShowSelectUI(bool isSaving);

 private:
  bool _isInitialized = false;
};

}  // namespace game
