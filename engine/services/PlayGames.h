// Google Play Games services as a client interface: configuration, sign-in and the player's
// identity, the service's own achievements and leaderboard screens, achievement progress and
// score posting, and the saved games (open by name, read, commit).
//
// Every result arrives through a callback on the main thread (backends on their own threads post
// through the context's MainThreadQueue), never from inside the call that asked for it.
//
// NullPlayGames, the default in every context, implements none of it: sign-in and every request
// fail, nobody is signed in, the screens do not open. It never throws.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rebound {

class MainThreadQueue;

class PlayGamesClient {
 public:
  // The saved game a request works on, as the service describes it.
  struct SavedGame {
    std::string name;
    std::string description;
    double playedSeconds = 0;
    bool valid = false;
  };
  // Outcome of a saved-games request: Success, or why not.
  enum class Status { Success, NotAuthenticated, TimedOut, InternalError };
  using Done = std::function<void(bool ok)>;

  virtual ~PlayGamesClient() = default;
  virtual void Initialize(bool enableSavedGames, bool debugLog) = 0;
  virtual void Authenticate(Done done) = 0;
  virtual bool isAuthenticated() const = 0;
  virtual std::string UserId() const = 0;  // empty when nobody is signed in
  virtual std::string UserName() const = 0;
  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;
  virtual void ReportProgress(const std::string& achievementId, double percent, Done done) = 0;
  virtual void IncrementAchievement(const std::string& achievementId, int steps, Done done) = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, Done done) = 0;
  virtual void OpenSavedGame(const std::string& name, std::function<void(Status, SavedGame)> done) = 0;
  virtual void ReadSavedGame(const SavedGame& game,
                             std::function<void(Status, std::vector<uint8_t>)> done) = 0;
  virtual void CommitSavedGame(const SavedGame& game, const std::string& description, double playedSeconds,
                               std::vector<uint8_t> data, std::function<void(Status, SavedGame)> done) = 0;
};

class NullPlayGames final : public PlayGamesClient {
 public:
  explicit NullPlayGames(MainThreadQueue& queue) : queue_(queue) {}
  void Initialize(bool, bool) override {}
  void Authenticate(Done done) override;
  bool isAuthenticated() const override { return false; }
  std::string UserId() const override { return {}; }
  std::string UserName() const override { return {}; }
  void ShowAchievementsUI() override {}
  void ShowLeaderboardUI() override {}
  void ReportProgress(const std::string&, double, Done done) override;
  void IncrementAchievement(const std::string&, int, Done done) override;
  void ReportScore(int64_t, const std::string&, Done done) override;
  void OpenSavedGame(const std::string&, std::function<void(Status, SavedGame)> done) override;
  void ReadSavedGame(const SavedGame&, std::function<void(Status, std::vector<uint8_t>)> done) override;
  void CommitSavedGame(const SavedGame&, const std::string&, double, std::vector<uint8_t>,
                       std::function<void(Status, SavedGame)> done) override;

 private:
  MainThreadQueue& queue_;
};

}  // namespace rebound
