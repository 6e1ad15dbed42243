// Google Play Games services as a client interface: configuration, sign-in and the player's
// identity, the service's own achievements and leaderboard screens, achievement progress and
// score posting, and the saved games (the chooser, open by name with a conflict policy, read,
// commit with a description and a played time).
//
// Every result arrives through its callback on the main thread, never from inside the call that
// asked for it: a backend whose SDK answers on another thread posts through the context's
// MainThreadQueue. Callbacks may be empty; a request with an empty callback still runs.
//
// Backends: NullPlayGames (below, the default in every context), PlayGamesDouble (a test double,
// PlayGamesDouble.h), and the desktop backend (a local profile in the data folder, with its own
// screens in the window).
//
// NullPlayGames implements none of it: sign-in and every request fail (saved-games requests with
// AuthenticationError, the chooser included), nobody is signed in, the screens do not open. It
// never throws.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rebound {

class MainThreadQueue;

class PlayGamesClient {
 public:
  // The status of a request, as the service reports it.
  enum class Status { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
  // What the saved-games chooser ended with.
  enum class SelectStatus {
    Selected,
    Closed,
    TimeoutError,
    InternalError,
    AuthenticationError,
    BadInputError
  };
  // How an open settles two versions of one saved game.
  enum class ConflictPolicy { LongestPlaytime, MostRecentlySaved };
  // A saved game as the service describes it; `valid` is false when the request failed.
  struct SavedGame {
    std::string name;
    std::string description;
    double playedSeconds = 0;
    int64_t modifiedUnixSeconds = 0;
    bool valid = false;
  };
  struct ChooserOptions {
    std::string title;
    int maxEntries = 2;
    bool allowCreate = false;
    bool allowDelete = false;
  };
  using Done = std::function<void(bool ok)>;

  virtual ~PlayGamesClient() = default;
  // Once, before anything else: with saved games or not, and the client's own debug log.
  virtual void Configure(bool enableSavedGames, bool debugLog) = 0;
  virtual void Authenticate(Done done) = 0;
  virtual void SignOut() = 0;
  virtual bool isAuthenticated() const = 0;
  // The signed-in player's; empty when nobody is signed in.
  virtual std::string PlayerId() const = 0;
  virtual std::string PlayerName() const = 0;
  virtual std::string DisplayName() const = 0;
  virtual std::string Email() const = 0;
  // The friends loaded so far (possibly none); LoadFriends starts a load.
  virtual std::vector<std::string> Friends() const = 0;
  virtual void LoadFriends(Done done) = 0;

  virtual void ShowAchievementsUI() = 0;
  virtual void ShowLeaderboardUI() = 0;
  // `percent` 100 unlocks; `steps` add to an incremental achievement.
  virtual void ReportProgress(const std::string& achievementId, double percent, Done done) = 0;
  virtual void IncrementAchievement(const std::string& achievementId, int steps, Done done) = 0;
  virtual void ReportScore(int64_t score, const std::string& leaderboardId, Done done) = 0;

  virtual void ShowSelectSavedGameUI(const ChooserOptions& options,
                                     std::function<void(SelectStatus, SavedGame)> done) = 0;
  virtual void OpenSavedGame(const std::string& name, ConflictPolicy policy,
                             std::function<void(Status, SavedGame)> done) = 0;
  virtual void ReadSavedGame(const SavedGame& game,
                             std::function<void(Status, std::vector<uint8_t>)> done) = 0;
  virtual void CommitSavedGame(const SavedGame& game, const std::string& description, double playedSeconds,
                               std::vector<uint8_t> data, std::function<void(Status, SavedGame)> done) = 0;
};

// The status's name as the service reports it ("Success", "TimeoutError", ...).
const char* ToString(PlayGamesClient::Status status);
const char* ToString(PlayGamesClient::SelectStatus status);

class NullPlayGames final : public PlayGamesClient {
 public:
  explicit NullPlayGames(MainThreadQueue& queue) : queue_(queue) {}
  void Configure(bool, bool) override {}
  void Authenticate(Done done) override;
  void SignOut() override {}
  bool isAuthenticated() const override { return false; }
  std::string PlayerId() const override { return {}; }
  std::string PlayerName() const override { return {}; }
  std::string DisplayName() const override { return {}; }
  std::string Email() const override { return {}; }
  std::vector<std::string> Friends() const override { return {}; }
  void LoadFriends(Done done) override;
  void ShowAchievementsUI() override {}
  void ShowLeaderboardUI() override {}
  void ReportProgress(const std::string&, double, Done done) override;
  void IncrementAchievement(const std::string&, int, Done done) override;
  void ReportScore(int64_t, const std::string&, Done done) override;
  void ShowSelectSavedGameUI(const ChooserOptions&,
                             std::function<void(SelectStatus, SavedGame)> done) override;
  void OpenSavedGame(const std::string&, ConflictPolicy,
                     std::function<void(Status, SavedGame)> done) override;
  void ReadSavedGame(const SavedGame&, std::function<void(Status, std::vector<uint8_t>)> done) override;
  void CommitSavedGame(const SavedGame&, const std::string&, double, std::vector<uint8_t>,
                       std::function<void(Status, SavedGame)> done) override;

 private:
  MainThreadQueue& queue_;
};

}  // namespace rebound
