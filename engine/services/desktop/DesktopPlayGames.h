// The desktop Play Games backend: a local player profile and saved games in the data folder,
// and the service's own screens drawn in the window.
//
// Implements:
// - the game's Play Games project (PlayGamesCatalogue.h: its achievements and its leaderboard,
//   their ids and names), given by whoever installs the backend, as the service holds it;
// - sign-in with the outcome of the setting "games.signIn" (success | failure | cancel; failure
//   and cancel both answer false), answered "games.signInDelay" seconds later;
// - the local player "playgames/profile.json": a player id made once ("g" + 20 digits from the
//   context's random source), the name "Desktop Player", each achievement's unlocked flag,
//   progress (percent) and steps, and each leaderboard's best score; written atomically after
//   every change. A damaged, unreadable or oversized profile is kept aside as "profile.json.bad"
//   (see KeepAside) with a log line, and a new player starts; one that cannot even be moved is
//   left as it is, and the player stays signed out for the run (said once);
// - progress reports (100 unlocks), increments (a catalogue entry's `totalSteps` reached
//   unlocks; a standard achievement counts as one step) and score posts (the best one is kept);
//   the report that unlocks an achievement announces it in a banner at the top of the window
//   (UnlockBanner.h), once, before its answer;
// - saved games as "playgames/saved/<name>.bin" with "<name>.json" (description, played seconds,
//   modification time), written atomically, at most the save file's size of data; a file of
//   them that cannot be read is kept aside by the next commit; open (a missing game opens empty
//   and is written by its first commit), read, commit, and the chooser with its title, entry limit (newest
//   first), optional create entry and delete controls;
// - the achievements screen (the catalogue's achievements with their state, then any the profile
//   holds that the catalogue does not list), the leaderboard screen (the leaderboard's name over
//   the player's row: name and best score) and the chooser, each a Canvas over everything else
//   that survives scene changes and is destroyed when it closes. Controls: "gamesScreen_close";
//   "gamesChooser_slot<i>", "gamesChooser_delete<i>", "gamesChooser_create", "gamesChooser_close".
//   The back key closes an open screen as its CLOSE does (the chooser answers Closed) and never
//   reaches the game, as with the service's own screens on a phone;
// - failures on demand: "games.fail" = none | reports | savedGames | all makes those requests
//   answer false (reports) or InternalError (saved games, the chooser included).
//
// Not implemented: conflicts. The desktop keeps one version of each saved game, so an open never
// meets a second version and the conflict policy (longest played time, most recently saved) has
// nothing to choose between: it is accepted and the one stored version opens. Also absent:
// friends (the list stays empty), e-mail, several players, revealing or hiding achievements,
// leaderboard time spans and other players' scores, cover images of saved games.
//
// Threads: every request's file work runs on the backend's own worker thread, in request order.
// Answers reach game code only through the context's main-thread queue, at the first frame whose
// unscaled game time has reached the request's time plus its delay, so a headless run on the
// fixed clock is answered at the same frame every time (the frame waits briefly for the worker
// if the worker has not finished by then). Log lines are written on the main thread only.
// Requests made while nobody is signed in fail (false, AuthenticationError); the player id, the
// achievement and leaderboard ids are never logged.
//
// Files: this one and DesktopPlayGames.cpp (sign-in, reports and saved games, main thread);
// PlayGamesScreens.cpp (the screens, main thread); UnlockBanner.h (the unlock banner, main
// thread); PlayGamesAnswers.h (the delivery of answers,
// main thread); PlayGamesWorker.h (the worker thread); PlayGamesStore.h (the files on disk, on
// the worker).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/services/PlayGames.h"
#include "engine/services/PlayGamesCatalogue.h"
#include "engine/services/desktop/PlayGamesStore.h"

namespace rebound {

class Context;
class GameObject;
class PlayGamesAnswers;
class UnlockBanner;

class DesktopPlayGames final : public PlayGamesClient {
 public:
  // `catalogue`: the game's Play Games project, which the service would hold on a phone.
  DesktopPlayGames(Context& ctx, PlayGamesCatalogue catalogue);
  DesktopPlayGames(const DesktopPlayGames&) = delete;
  ~DesktopPlayGames() override;

  void Configure(bool enableSavedGames, bool debugLog) override;
  void Authenticate(Done done) override;
  void SignOut() override;
  bool isAuthenticated() const override { return signedIn_; }
  std::string PlayerId() const override { return signedIn_ ? playerId_ : std::string(); }
  std::string PlayerName() const override { return signedIn_ ? playerName_ : std::string(); }
  std::string DisplayName() const override { return PlayerName(); }
  std::string Email() const override { return {}; }
  std::vector<std::string> Friends() const override { return {}; }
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

  // Requests whose answers have not been delivered yet.
  size_t PendingCount() const;

 private:
  using Rows = std::vector<std::pair<std::string, std::string>>;
  struct Chooser {
    ChooserOptions options;
    std::function<void(SelectStatus, SavedGame)> done;
    uint64_t serial = 0;
    std::vector<SavedGame> entries;  // all the stored games, newest first
  };
  enum class Failing { None, Reports, SavedGames, All };
  // What the screens and the banner call an achievement the catalogue does not list.
  static constexpr const char* kNotInCatalogue = "Not in the catalogue";

  // Runs `work` on the worker; the answer it returns runs on the main thread `delay` seconds of
  // unscaled game time after now.
  void Submit(double delay, PlayGamesWork work);
  // An answer that needs no disk, after the request delay.
  void Answer(std::function<void()> answer);
  double RequestDelay() const;
  Failing FailSetting() const;
  void Debug(const std::string& line);
  bool ReportsRefused(const char* what, Done& done);
  void UpdateAchievement(const std::string& id, double percent, int steps, Done done);
  Status SavedGamesGate(const char* what);

  // `heading`, when not empty, names what the rows list, above them.
  void OpenScreen(const std::string& title, const std::string& heading, const Rows& rows);
  void CloseScreen();
  void BuildChooser();
  void CloseChooser(SelectStatus status, SavedGame game);
  void DeleteEntry(size_t index);
  void CreateEntry();

  Context& ctx_;
  const PlayGamesCatalogue catalogue_;  // read by the worker too: never changed
  std::unique_ptr<PlayGamesAnswers> answers_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // answers and click handlers hold it weakly

  bool savedGamesEnabled_ = false;
  bool debugLog_ = false;
  bool signedIn_ = false;
  bool identityKnown_ = false;  // a profile was loaded: no new player id is drawn again
  std::string playerId_;
  std::string playerName_;

  Ref<GameObject> screen_;  // the achievements or leaderboard screen
  Ref<UnlockBanner> banner_;
  Ref<GameObject> chooserRoot_;
  std::unique_ptr<Chooser> chooser_;
  uint64_t chooserSerial_ = 0;
};

}  // namespace rebound
