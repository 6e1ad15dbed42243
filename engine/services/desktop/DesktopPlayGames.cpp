// Sign-in, the reports and the saved games of the desktop Play Games backend (main thread); their
// file work runs on the worker (PlayGamesWorker.h), the screens are PlayGamesScreens.cpp.
#include "engine/services/desktop/DesktopPlayGames.h"

#include <algorithm>
#include <utility>

#include "engine/base/QuoteInput.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/PlayGamesAnswers.h"
#include "engine/services/desktop/UnlockBanner.h"

namespace rebound {

// ---- The backend and its answers -----------------------------------------------------------

DesktopPlayGames::DesktopPlayGames(Context& ctx, PlayGamesCatalogue catalogue)
    : ctx_(ctx), catalogue_(std::move(catalogue)), answers_(std::make_unique<PlayGamesAnswers>(ctx)) {}

DesktopPlayGames::~DesktopPlayGames() {
  // Must come first: answers still queued hold a weak pointer to alive_ and check it before
  // touching this object.
  alive_.reset();
  // Handles read empty once the world has ended, so this is safe at the context's end too.
  for (Ref<GameObject>* r : {&screen_, &chooserRoot_})
    if (GameObject* go = r->Get()) go->world().Destroy(go);
  if (UnlockBanner* b = banner_.Get()) b->world().Destroy(b->gameObject());
  // Before the catalogue goes: work still in the queue may read it.
  answers_.reset();
}

size_t DesktopPlayGames::PendingCount() const { return answers_->PendingCount(); }

// Work comes in two halves. The function given here runs on the worker with the store and the
// notes, and the function it returns runs later on the main thread. Members of this object belong
// in the second half.
void DesktopPlayGames::Submit(double delay, PlayGamesWork work) { answers_->Submit(delay, std::move(work)); }

double DesktopPlayGames::RequestDelay() const { return ctx_.settings.GetFloat("games.requestDelay"); }

// Read afresh for each request, so a changed setting counts from the next one. An unknown value is
// logged and treated as none.
DesktopPlayGames::Failing DesktopPlayGames::FailSetting() const {
  const std::string v = ctx_.settings.Get("games.fail");
  if (v == "none") return Failing::None;
  if (v == "reports") return Failing::Reports;
  if (v == "savedGames") return Failing::SavedGames;
  if (v == "all") return Failing::All;
  ctx_.log.Error("games.fail must be none, reports, savedGames or all; nothing fails");
  return Failing::None;
}

// For results known without the disk. They still take the queue and the usual delay, so the
// caller's callback does not run inside its own request.
void DesktopPlayGames::Answer(std::function<void()> answer) {
  Submit(RequestDelay(), [answer = std::move(answer)](PlayGamesStore&, PlayGamesNotes&) { return answer; });
}

void DesktopPlayGames::Debug(const std::string& line) {
  if (debugLog_) ctx_.log.Info("Play Games: " + line);
}

// ---- The requests --------------------------------------------------------------------------

void DesktopPlayGames::Configure(bool enableSavedGames, bool debugLog) {
  // SavedGamesGate reads this flag at each request and refuses while it is false, so enabling it
  // helps later requests and not those already refused.
  savedGamesEnabled_ = enableSavedGames;
  debugLog_ = debugLog;
}

void DesktopPlayGames::Authenticate(Done done) {
  const std::string outcome = ctx_.settings.Get("games.signIn");
  const double delay = ctx_.settings.GetFloat("games.signInDelay");
  Debug("sign-in asked (" + outcome + ")");
  // An unrecognised outcome is logged and then handled as a failure. The setting is read when the
  // sign-in is asked, not when it is answered.
  if (outcome != "success") {
    if (outcome != "failure" && outcome != "cancel")
      ctx_.log.Error("games.signIn must be success, failure or cancel; the sign-in fails");
    Submit(delay,
           [this, outcome, done, alive = std::weak_ptr<int>(alive_)](PlayGamesStore&, PlayGamesNotes&) {
             return [this, outcome, done, alive] {
               // Once the backend is gone the caller's callback is dropped too, unlike in
               // UpdateAchievement.
               if (alive.expired()) return;
               ctx_.log.Info(outcome == "cancel" ? "Play Games: the player cancelled the sign-in"
                                                 : "Play Games: the sign-in failed");
               // A failed attempt also ends a sign-in that was already in force.
               signedIn_ = false;
               if (done) done(false);
             };
           });
    return;
  }
  // A new player's id is drawn here, on the main thread, from the seeded source: the same run
  // draws the same id, and a known player draws nothing.
  std::string newId;
  // Becomes true only after a successful load, so a sign-in that fails on the disk draws a fresh
  // id next time.
  if (!identityKnown_) {
    newId = "g";
    for (int i = 0; i < 20; ++i) newId += static_cast<char>('0' + ctx_.random.Range(0, 10));
  }
  Submit(delay,
         [this, newId, done, alive = std::weak_ptr<int>(alive_)](PlayGamesStore& s, PlayGamesNotes& notes) {
           const bool ok = s.Load(newId, notes);
           // Copied out here because the store belongs to the worker and may have changed by the
           // time the answer runs on the main thread.
           const std::string id = ok ? s.profile.playerId : std::string();
           const std::string name = ok ? s.profile.name : std::string();
           return [this, ok, id, name, done, alive] {
             if (alive.expired()) return;
             signedIn_ = ok;
             if (ok) {
               identityKnown_ = true;
               playerId_ = id;
               playerName_ = name;
               ctx_.log.Info("Play Games: signed in as " + QuoteInput(name));  // the profile's text
             }
             if (done) done(ok);
           };
         });
}

// Takes effect at once and without an answer. Requests already submitted run on, and
// identityKnown_ stays set, so signing in again draws no new id.
void DesktopPlayGames::SignOut() {
  if (signedIn_) Debug("signed out");
  signedIn_ = false;
}

void DesktopPlayGames::LoadFriends(Done done) {
  // Taken at the time of the call; signing in or out during the delay does not change the answer.
  const bool ok = signedIn_;
  Answer([done, ok] {
    if (done) done(ok);
  });
}

// True means the request was refused and its false answer is already queued, so the caller must
// return without answering again. On false, done is left untouched and the caller may still move
// it. The forced failure is tested before the sign-in and so decides the logged reason.
bool DesktopPlayGames::ReportsRefused(const char* what, Done& done) {
  const Failing f = FailSetting();
  const char* why = f == Failing::Reports || f == Failing::All ? "fails (games.fail)"
                    : !signedIn_                               ? "needs a signed-in player"
                                                               : nullptr;
  if (!why) return false;
  ctx_.log.Info(std::string("Play Games: ") + what + " " + why);
  Answer([done] {
    if (done) done(false);
  });
  return true;
}

void DesktopPlayGames::ReportProgress(const std::string& achievementId, double percent, Done done) {
  if (ReportsRefused("an achievement report", done)) return;
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(percent >= 0 && percent <= 100)) {
    ctx_.log.Error("Play Games: an achievement's progress must be 0 to 100 percent");
    Answer([done] {
      if (done) done(false);
    });
    return;
  }
  UpdateAchievement(achievementId, percent, 0, std::move(done));
}

void DesktopPlayGames::IncrementAchievement(const std::string& achievementId, int steps, Done done) {
  if (ReportsRefused("an achievement increment", done)) return;
  if (steps <= 0) {
    ctx_.log.Error("Play Games: an achievement increment needs at least one step");
    Answer([done] {
      if (done) done(false);
    });
    return;
  }
  // The percent of 0 leaves stored progress as it is, because UpdateAchievement keeps the larger
  // value.
  UpdateAchievement(achievementId, 0, steps, std::move(done));
}

void DesktopPlayGames::UpdateAchievement(const std::string& id, double percent, int steps, Done done) {
  // An achievement that is missing from the catalogue or has no step count unlocks on its first
  // increment.
  int total = 1;
  const PlayGamesCatalogue::Achievement* known = nullptr;
  for (const PlayGamesCatalogue::Achievement& e : catalogue_.achievements)
    if (e.id == id) known = &e;
  if (known && known->totalSteps > 0) total = known->totalSteps;
  Debug(std::string(steps > 0 ? "increment of " : "progress of ") +
        (known ? known->name : std::string("an achievement not in the catalogue")));
  // The name is copied into the work, so the later banner needs no look at the catalogue.
  const std::string name = known ? known->name : std::string(kNotInCatalogue);
  Submit(RequestDelay(), [this, id, name, percent, steps, total, done, alive = std::weak_ptr<int>(alive_)](
                             PlayGamesStore& s, PlayGamesNotes& notes) {
    bool unlocks = false;
    const bool ok = s.Change(notes, [&](PlayGamesProfile& p) {
      PlayGamesAchievementState& a = p.achievements[id];
      // Progress never goes down: a report of 40 after one of 60 leaves 60. Steps add up instead:
      // with a total of 5, two increments of 3 give 3 and then 6, and the second one unlocks.
      a.progress = std::max(a.progress, percent);
      a.steps += steps;
      // The step count is tested only for increments, so a percent report unlocks by reaching 100
      // and not through steps gathered earlier.
      if (a.progress >= 100 || (steps > 0 && a.steps >= total)) {
        // Read before the flag is set, so it is true just for the change that unlocks; later
        // reports raise no second banner.
        unlocks = !a.unlocked;
        a.unlocked = true;
        a.progress = 100;
      }
    });
    return [this, ok, unlocks, name, done, alive] {
      // The service announces an unlock once, when it records it, before the game hears of it.
      if (ok && unlocks && !alive.expired()) UnlockBanner::Of(ctx_, banner_).Enqueue(name);
      // Outside the alive check, since the callback needs nothing from this object.
      if (done) done(ok);
    };
  });
}

void DesktopPlayGames::ReportScore(int64_t score, const std::string& leaderboardId, Done done) {
  if (ReportsRefused("a score post", done)) return;
  Debug("score " + std::to_string(score) + " posted");
  Submit(RequestDelay(), [score, leaderboardId, done](PlayGamesStore& s, PlayGamesNotes& notes) {
    const bool ok = s.Change(notes, [&](PlayGamesProfile& p) {
      // The first score is stored as it is, even a negative one, rather than compared with zero.
      // After that the highest stays: 300 followed by 250 keeps 300.
      auto [it, added] = p.best.emplace(leaderboardId, score);
      if (!added) it->second = std::max(it->second, score);
    });
    return [ok, done] {
      if (done) done(ok);
    };
  });
}

// The status a saved-games request fails with before it reaches the disk, or Success.
PlayGamesClient::Status DesktopPlayGames::SavedGamesGate(const char* what) {
  // The first matching reason wins: forced failure, then saved games not enabled, then no player.
  // Unlike ReportsRefused this queues no answer, because each caller's callback takes a different
  // result; the caller must send the status itself.
  const Failing f = FailSetting();
  Status status = Status::Success;
  const char* why = nullptr;
  if (f == Failing::SavedGames || f == Failing::All) {
    status = Status::InternalError;
    why = "fails (games.fail)";
  } else if (!savedGamesEnabled_) {
    status = Status::InternalError;
    why = "needs saved games enabled by Configure";
  } else if (!signedIn_) {
    status = Status::AuthenticationError;
    why = "needs a signed-in player";
  }
  if (why) ctx_.log.Info(std::string("Play Games: ") + what + " " + why);
  return status;
}

void DesktopPlayGames::OpenSavedGame(const std::string& name, ConflictPolicy policy,
                                     std::function<void(Status, SavedGame)> done) {
  Status status = SavedGamesGate("opening a saved game");
  // Checked only once the gate has passed, so a bad name does not replace the gate's own status.
  if (status == Status::Success && !IsSavedGameName(name)) {
    ctx_.log.Error(
        "Play Games: a saved game's name is 1 to 100 letters, digits or -._~ (not starting with a dot)");
    status = Status::BadInputError;
  }
  if (status != Status::Success) {
    Answer([status, done] {
      if (done) done(status, SavedGame{});
    });
    return;
  }
  // One version per game on the desktop: the policy never has two to choose between.
  Debug("opening " + name +
        (policy == ConflictPolicy::LongestPlaytime ? " (longest played time wins)"
                                                   : " (most recently saved wins)"));
  Submit(RequestDelay(), [name, done](PlayGamesStore& s, PlayGamesNotes& notes) {
    // Describe has no failure path here: the caller gets Success with whatever description comes
    // back.
    const SavedGame game = s.Describe(name, notes);
    return [game, done] {
      if (done) done(Status::Success, game);
    };
  });
}

void DesktopPlayGames::ReadSavedGame(const SavedGame& game,
                                     std::function<void(Status, std::vector<uint8_t>)> done) {
  Status status = SavedGamesGate("reading a saved game");
  // The game comes back from the caller, so its name is tested again before it goes to the store.
  // A default SavedGame, as handed out with a failed open, is meant to be stopped by the valid
  // flag.
  if (status == Status::Success && !(game.valid && IsSavedGameName(game.name))) {
    ctx_.log.Error("Play Games: only an opened saved game can be read");
    status = Status::BadInputError;
  }
  if (status != Status::Success) {
    Answer([status, done] {
      if (done) done(status, {});
    });
    return;
  }
  Submit(RequestDelay(), [name = game.name, done](PlayGamesStore& s, PlayGamesNotes& notes) {
    std::vector<uint8_t> data;
    // A failed read is reported as InternalError, the same status the gate gives for a forced
    // failure.
    const Status st = s.Read(name, data, notes) ? Status::Success : Status::InternalError;
    return [st, data = std::move(data), done] {
      if (done) done(st, data);
    };
  });
}

void DesktopPlayGames::CommitSavedGame(const SavedGame& game, const std::string& description,
                                       double playedSeconds, std::vector<uint8_t> data,
                                       std::function<void(Status, SavedGame)> done) {
  Status status = SavedGamesGate("committing a saved game");
  if (status == Status::Success && !(game.valid && IsSavedGameName(game.name))) {
    ctx_.log.Error("Play Games: only an opened saved game can be committed");
    status = Status::BadInputError;
  }
  // The negated test refuses NaN along with negative times.
  if (status == Status::Success && !(playedSeconds >= 0)) {
    ctx_.log.Error("Play Games: a saved game's played time cannot be negative");
    status = Status::BadInputError;
  }
  if (status != Status::Success) {
    Answer([status, done] {
      if (done) done(status, SavedGame{});
    });
    return;
  }
  // Starts from the opened game, so its name and other fields carry over while the description and
  // played time are replaced.
  SavedGame written = game;
  written.description = description;
  written.playedSeconds = playedSeconds;
  Submit(RequestDelay(),
         [written, data = std::move(data), done](PlayGamesStore& s, PlayGamesNotes& notes) mutable {
           const Status st = s.Commit(written, data, notes) ? Status::Success : Status::InternalError;
           // A failed commit answers with an empty game, so the caller is not handed details that
           // were never stored. This reset is why the work is mutable.
           if (st != Status::Success) written = SavedGame{};
           return [st, written, done] {
             if (done) done(st, written);
           };
         });
}

}  // namespace rebound
