// The door to the Play Games services, as far as the title and game-over screens use it.
#pragma once

namespace game {

class SocialManager {
 public:
  static SocialManager& Instance();
  // True while the platform's local user is signed in.
  static bool IsLoggedIn();

  void ShowAchievementsUI();
  void ShowLeaderboardUI();
  void ShowSelectUI(bool isSaving);

  bool signedIn = false;  // set by the sign-in flow
};

}  // namespace game
