// A Play Games test double. A test sets the outcome of each kind of request in the fields below;
// each answer is decided when the request is made and arrives through the context's queue, on
// the main thread at the next frame, as the real client's would. With `hold` set, answers wait
// until the test calls Release(), so a test can check what happens while a request runs.
// `calls` records every request in order ("Authenticate", "ReportProgress <id> <percent>", ...).
// Thread-unsafe by design: tests drive it from the main thread, or post to the queue themselves.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/services/PlayGames.h"

namespace rebound {

class PlayGamesDouble final : public PlayGamesClient {
 public:
  explicit PlayGamesDouble(MainThreadQueue& queue) : queue_(queue) {}

  // Outcomes.
  bool signInSucceeds = true;
  bool reportsSucceed = true;  // progress, increments, scores
  SelectStatus chooserResult = SelectStatus::Selected;
  Status openStatus = Status::Success;
  Status readStatus = Status::Success;
  Status commitStatus = Status::Success;
  std::string playerId = "g07000000000000000001";
  std::string playerName = "Test Player";
  std::string email;
  std::vector<std::string> friends;
  // The saved game the service holds: what a read returns and a successful commit replaces.
  SavedGame stored{"", "", 0, 0, false};
  std::vector<uint8_t> storedData;
  bool hold = false;

  // What the game asked for.
  std::vector<std::string> calls;
  ChooserOptions lastChooser;
  // The conflict policy of each OpenSavedGame, in order: the service resolves a conflict between
  // devices' copies by it, so it decides which copy a player gets back.
  std::vector<ConflictPolicy> openPolicies;
  int achievementsShown = 0;
  int leaderboardShown = 0;
  bool configuredWithSavedGames = false;

  // Posts every held answer; returns how many.
  size_t Release();
  void SetSignedIn(bool on) { signedIn_ = on; }

  void Configure(bool enableSavedGames, bool debugLog) override;
  void Authenticate(Done done) override;
  void SignOut() override;
  bool isAuthenticated() const override { return signedIn_; }
  std::string PlayerId() const override { return signedIn_ ? playerId : std::string(); }
  std::string PlayerName() const override { return signedIn_ ? playerName : std::string(); }
  std::string DisplayName() const override { return PlayerName(); }
  std::string Email() const override { return signedIn_ ? email : std::string(); }
  std::vector<std::string> Friends() const override {
    return friendsLoaded_ ? friends : std::vector<std::string>{};
  }
  void LoadFriends(Done done) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;
  void ReportProgress(const std::string& achievementId, double percent, Done done) override;
  void IncrementAchievement(const std::string& achievementId, int steps, Done done) override;
  void ReportScore(int64_t score, const std::string& leaderboardId, Done done) override;
  void ShowSelectSavedGameUI(const ChooserOptions& options,
                             std::function<void(SelectStatus, SavedGame)> done) override;
  void OpenSavedGame(const std::string& name, ConflictPolicy policy,
                     std::function<void(Status, SavedGame)> done) override;
  void ReadSavedGame(const SavedGame& game, std::function<void(Status, std::vector<uint8_t>)> done) override;
  void CommitSavedGame(const SavedGame& game, const std::string& description, double playedSeconds,
                       std::vector<uint8_t> data, std::function<void(Status, SavedGame)> done) override;

 private:
  void Answer(std::function<void()> answer);
  MainThreadQueue& queue_;
  std::vector<std::function<void()>> held_;
  bool signedIn_ = false;
  bool friendsLoaded_ = false;
};

}  // namespace rebound
