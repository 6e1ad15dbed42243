/*
 * Each request is logged in `calls`; those that take a callback then fix their result from the
 * outcome fields and hand Answer a closure, which is queued or parked until Release. Changing an
 * outcome field afterwards affects later requests only. Reports depend on the sign-in flag, which
 * Authenticate changes when its answer runs, not when it is called. Saved games share one slot,
 * `stored` with `storedData`, whatever name is asked for.
 */
#include "support/PlayGamesDouble.h"

#include "engine/base/MainThreadQueue.h"

namespace rebound {

void PlayGamesDouble::Answer(std::function<void()> answer) {
  if (hold)
    held_.push_back(std::move(answer));
  else
    queue_.Post(std::move(answer));
}

// Leaves `hold` as it is, so requests made after this are still parked while it is set.
size_t PlayGamesDouble::Release() {
  std::vector<std::function<void()>> held = std::move(held_);
  held_.clear();
  for (auto& a : held) queue_.Post(std::move(a));
  // Moving the closures out leaves the elements in place, so three held answers still give 3.
  return held.size();
}

void PlayGamesDouble::Configure(bool enableSavedGames, bool) {
  calls.push_back("Configure");
  configuredWithSavedGames = enableSavedGames;
}

void PlayGamesDouble::Authenticate(Done done) {
  calls.push_back("Authenticate");
  const bool ok = signInSucceeds;
  Answer([this, ok, done] {
    // Set before `done` runs, so the callback sees the new state; a failed sign-in also clears an
    // earlier one.
    signedIn_ = ok;
    if (done) done(ok);
  });
}

void PlayGamesDouble::SignOut() {
  calls.push_back("SignOut");
  // Takes effect at once, but a successful sign-in answer still waiting will set the flag again.
  signedIn_ = false;
}

void PlayGamesDouble::LoadFriends(Done done) {
  calls.push_back("LoadFriends");
  Answer([this, done] {
    friendsLoaded_ = true;
    if (done) done(true);
  });
}

void PlayGamesDouble::ShowAchievementsUI() {
  calls.push_back("ShowAchievementsUI");
  ++achievementsShown;
}

void PlayGamesDouble::ShowLeaderboardUI() {
  calls.push_back("ShowLeaderboardUI");
  ++leaderboardShown;
}

void PlayGamesDouble::ReportProgress(const std::string& id, double percent, Done done) {
  // The cast drops the fraction: 99.9 is recorded as "99".
  calls.push_back("ReportProgress " + id + " " + std::to_string(static_cast<int>(percent)));
  // Read at the request, so a report made before the first sign-in's answer has run fails even if
  // that sign-in succeeds.
  const bool ok = reportsSucceed && signedIn_;
  Answer([ok, done] {
    if (done) done(ok);
  });
}

void PlayGamesDouble::IncrementAchievement(const std::string& id, int steps, Done done) {
  calls.push_back("IncrementAchievement " + id + " " + std::to_string(steps));
  const bool ok = reportsSucceed && signedIn_;
  Answer([ok, done] {
    if (done) done(ok);
  });
}

void PlayGamesDouble::ReportScore(int64_t score, const std::string& board, Done done) {
  calls.push_back("ReportScore " + board + " " + std::to_string(score));
  const bool ok = reportsSucceed && signedIn_;
  Answer([ok, done] {
    if (done) done(ok);
  });
}

void PlayGamesDouble::ShowSelectSavedGameUI(const ChooserOptions& options,
                                            std::function<void(SelectStatus, SavedGame)> done) {
  calls.push_back("ShowSelectSavedGameUI " + options.title);
  lastChooser = options;
  const SelectStatus result = chooserResult;
  const SavedGame game = stored;
  Answer([result, game, done] {
    if (done) done(result, result == SelectStatus::Selected ? game : SavedGame{});
  });
}

void PlayGamesDouble::OpenSavedGame(const std::string& name, ConflictPolicy policy,
                                    std::function<void(Status, SavedGame)> done) {
  calls.push_back("OpenSavedGame " + name);
  openPolicies.push_back(policy);
  const Status status = openStatus;
  SavedGame game = stored;
  game.name = name;
  // A failed open still passes on the stored fields under the requested name, marked invalid.
  game.valid = status == Status::Success;
  Answer([status, game, done] {
    if (done) done(status, game);
  });
}

void PlayGamesDouble::ReadSavedGame(const SavedGame& game,
                                    std::function<void(Status, std::vector<uint8_t>)> done) {
  calls.push_back("ReadSavedGame " + game.name);
  const Status status = readStatus;
  std::vector<uint8_t> data = status == Status::Success ? storedData : std::vector<uint8_t>{};
  Answer([status, data, done] {
    if (done) done(status, data);
  });
}

void PlayGamesDouble::CommitSavedGame(const SavedGame& game, const std::string& description,
                                      double playedSeconds, std::vector<uint8_t> data,
                                      std::function<void(Status, SavedGame)> done) {
  calls.push_back("CommitSavedGame " + game.name);
  const Status status = commitStatus;
  SavedGame written = game;
  if (status == Status::Success) {
    written.description = description;
    written.playedSeconds = playedSeconds;
    written.valid = true;
    // The slot changes now, not when the answer arrives, so a read made while this commit is held
    // already gets the new bytes. A failed commit leaves the slot alone and returns `game`
    // unchanged.
    stored = written;
    storedData = std::move(data);
  }
  Answer([status, written, done] {
    if (done) done(status, written);
  });
}

}  // namespace rebound
