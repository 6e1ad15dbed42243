// The game's only door to Play Games: configuration, sign-in, the signed-in player, the
// service's achievements and leaderboard screens, progress reports and score posts, and the
// saved games. A plain manager over the context's Play Games client (ctx.services.playGames);
// the client answers on the main thread, so every handler here runs there.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/PlayGames.h"

namespace rebound {
class Context;
}

namespace game {

class SocialManager {
 public:
  using Callback = std::function<void(bool success)>;

  explicit SocialManager(rebound::Context& ctx) : ctx_(ctx) {}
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
  // Posts with no result handler of the game's; the `leaderboard` trace line waits for the outcome.
  void PostingScoreLeaderboard(const std::string& leaderboardid, int64_t score);

  void ShowSelectUI(bool isSaving);

  // ---- saved games (SocialManagerCloud.cpp) ----
  // Both directions open the one saved game kSavedGameName, whatever the chooser's pick was. Its
  // data is the Base64 text the local save file holds, without the file's framing. Every result
  // arrives on the main thread through the client's callbacks; one request at a time, a second
  // replaces the stored handlers. A request ends in exactly one of: the save or load handler, or
  // the error handler with one of the messages below (texts exact, spaces included).
  using SavedGame = rebound::PlayGamesClient::SavedGame;
  using RequestStatus = rebound::PlayGamesClient::Status;
  using SelectStatus = rebound::PlayGamesClient::SelectStatus;
  static constexpr const char* kSavedGameName = "ZandleSavedData";
  static constexpr const char* kSaveChooserTitle = "Select slot to save ";
  static constexpr const char* kLoadChooserTitle = "Select slot to load ";
  static constexpr const char* kNotLoggedIn = " Not Logged in ";
  static constexpr const char* kChooserError = " OnSavedGameSelected Error :: ";
  static constexpr const char* kOpenToSaveError = " Saved Game Opened To Save ... Error :: ";
  static constexpr const char* kSavedDataEmpty = " Saved Data is Empty ::  ";
  static constexpr const char* kWrittenError = " Saved Game Written ... Error ::  ";
  static constexpr const char* kOpenToReadError = " Saved Game Opened To Read ... Error ::  ";
  static constexpr const char* kDataReadError = " Saved Game Data Read ... Error :: ";

  void OnSavedGameSelected(SelectStatus status, const SavedGame& game);
  void SaveToCloud(std::function<void(bool)> callback, std::function<void(const std::string&)> errorCallback);
  void LoadFromCloud(std::function<void(const std::string&)> callback,
                     std::function<void(const std::string&)> errorCallback);
  void OpenSavedGame(const std::string& filename, bool bSave);
  void OnSavedGameOpenedToSave(RequestStatus status, const SavedGame& game);
  void SaveGame(const SavedGame& game, std::vector<uint8_t> savedData, double totalPlaytime);
  void OnSavedGameWritten(RequestStatus status, const SavedGame& game);
  void OnSavedGameOpenedToRead(RequestStatus status, const SavedGame& game);
  void LoadGameData(const SavedGame& game);
  void OnSavedGameDataRead(RequestStatus status, const std::vector<uint8_t>& data);
  // True from the open of the saved game until the request has ended: a caller raises the loading
  // cover only then, so a request that failed at once (signed out) never shows it.
  bool IsCloudRequestRunning() const { return _cloudRequestRunning; }
  // Every ending of a request, once: the `cloud` trace line with `result` ("ok" or the message),
  // and the toast that tells the player how it went. A load that worked tells by itself (the
  // title screen starts again), so it has no toast.
  void CloudEnded(bool saving, const std::string& result);
  // The toast of a Play Games action asked for while nobody is signed in.
  static constexpr const char* kNotLoggiedInToast = "Not Loggied In";
  static constexpr const char* kCloudSavedToast = "Cloud Save Complete !";
  static constexpr const char* kCloudSaveFailedToast = "Cloud Save Failed !";
  static constexpr const char* kCloudLoadFailedToast = "Cloud Load Failed !";

  bool _isSaving = false;
  std::function<void(bool)> _savedCallback;
  std::function<void(const std::string&)> _LoadCallback;
  std::function<void(const std::string&)> _errorCallback;

 private:
  // Ends the running request with `msg`: CloudEnded, then the error handler (or, without one, the
  // cover comes down here, so no ending leaves it up).
  void CloudFail(bool saving, const std::string& msg);
  bool _cloudRequestRunning = false;
  // ---- end of saved games ----

  rebound::PlayGamesClient& Client() const;
  rebound::Context& ctx_;
  bool _isInitialized = false;
};

}  // namespace game
