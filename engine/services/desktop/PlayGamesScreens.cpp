// The desktop Play Games backend's screens (main thread): the achievements and the leaderboard,
// and the saved games chooser. Each is a Canvas over everything else (kScreenOrder) that
// survives scene changes and is destroyed when it closes; its backdrop takes the taps meant for
// what lies under it. What a screen lists is read from the store on the worker first.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/DesktopPlayGames.h"
#include "engine/services/desktop/ScreenParts.h"

namespace rebound {

using namespace screen_parts;

namespace {

constexpr int kScreenOrder = 200;  // over the game's UI and its loading cover
const Color kBackdrop{0.02f, 0.03f, 0.06f, 0.85f};
const Color kPanel{0.12f, 0.14f, 0.2f, 1};
const Color kRow{0.2f, 0.23f, 0.32f, 1};
const Color kButton{0.2f, 0.55f, 0.35f, 1};
const Color kDelete{0.7f, 0.22f, 0.22f, 1};
const Color kDim{0.7f, 0.74f, 0.8f, 1};

// A root canvas over everything, whose backdrop takes the taps meant for what lies under it.
GameObject* ScreenRoot(Context& ctx, const std::string& name) {
  GameObject* root = Root(ctx, name, kScreenOrder);
  Backdrop(root, kBackdrop);
  RoundedBox(Centred(root, "panel", {0, 0}, {660, 1080}), kPanel);
  return root;
}

// The screen's CLOSE control. The back key closes the screen too, as it closes the service's own
// screens on a phone, and the game under it never sees that press.
void CloseControl(Context& ctx, GameObject* root, const std::string& name,
                  const std::function<void()>& close) {
  Button(root, name, {0, -460}, {300, 100}, "CLOSE", kButton, close);
  // The same `close` serves the button and the back key, so it has to bear being called when the
  // screen is already gone.
  ctx.input.TakeBackWhile(root, close);
}

// A title as the phone's text layout centres it: spaces at its ends take no room there, so a
// title given with a trailing space (the game's are) still sits in the middle.
std::string WithoutOuterSpaces(const std::string& text) {
  // Text of nothing but blanks returns early, as there is no first character to cut from. "  My
  // games " has its first at 2 and its last at 9, so 8 characters are kept.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Hours, minutes and seconds, with the fraction dropped: 3725.9 becomes 3725 and reads "1:02:05".
// The hours have no upper limit and are not padded.
std::string PlayedText(double seconds) {
  const auto total = static_cast<int64_t>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return buf;
}

std::string DateText(int64_t unixSeconds) {
  // Zero is the time Describe gives a game whose metadata cannot be used, so such a game shows
  // these words and not a date in 1970.
  if (unixSeconds <= 0) return "never saved";
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &local);
  return buf;
}

}  // namespace

void DesktopPlayGames::ShowAchievementsUI() {
  if (!signedIn_) {
    ctx_.log.Info("Play Games: the achievements screen needs a signed-in player");
    return;
  }
  // The outer function runs on the worker and only gathers text from the store; the function it
  // returns runs on the main thread and is the one that may touch game objects. `alive` is a weak
  // pointer, tested there before any member is used, since the backend may have ended while the
  // answer waited.
  Submit(RequestDelay(), [this, alive = std::weak_ptr<int>(alive_)](PlayGamesStore& s, PlayGamesNotes&) {
    Rows rows;
    std::vector<std::string> listed;
    for (const PlayGamesCatalogue::Achievement& e :
         catalogue_.achievements) {  // the catalogue is never changed
      listed.push_back(e.id);
      const auto it = s.profile.achievements.find(e.id);
      // An achievement the profile has no entry for counts as the default state: locked, with no
      // steps and no progress.
      const PlayGamesAchievementState a =
          it == s.profile.achievements.end() ? PlayGamesAchievementState{} : it->second;
      std::string state = a.unlocked ? "Unlocked" : "Locked";
      // Steps are preferred to a percentage, and an unlocked achievement shows neither. With 3
      // steps of 10 the row reads "Locked - 3/10 steps"; with no steps taken but a progress of
      // 42.7 it reads "Locked - 42%", since the cast drops the fraction.
      if (!a.unlocked && e.totalSteps > 0 && a.steps > 0)
        state += " - " + std::to_string(a.steps) + "/" + std::to_string(e.totalSteps) + " steps";
      else if (!a.unlocked && a.progress > 0)
        state += " - " + std::to_string(static_cast<int>(a.progress)) + "%";
      rows.emplace_back(e.name, state);
    }
    // Entries the profile holds but the catalogue lacks come last, so nothing the player has is
    // left out. Their ids have no name to show, so each gets the same fixed text.
    for (const auto& [id, a] : s.profile.achievements)
      if (std::find(listed.begin(), listed.end(), id) == listed.end())
        rows.emplace_back(kNotInCatalogue, a.unlocked ? "Unlocked" : "Locked");
    return [this, alive, rows = std::move(rows)] {
      if (!alive.expired()) OpenScreen("ACHIEVEMENTS", "", rows);
    };
  });
}

void DesktopPlayGames::ShowLeaderboardUI() {
  if (!signedIn_) {
    ctx_.log.Info("Play Games: the leaderboard screen needs a signed-in player");
    return;
  }
  Submit(RequestDelay(), [this, alive = std::weak_ptr<int>(alive_)](PlayGamesStore& s, PlayGamesNotes&) {
    // The leaderboard's name heads the list; the player's row carries the player's best.
    const auto it = s.profile.best.find(catalogue_.leaderboardId);
    Rows rows;
    // The list is this one row, because the profile is the only source of scores; a missing entry
    // is told apart from a best score of 0.
    rows.emplace_back(s.profile.name,
                      it == s.profile.best.end() ? std::string("No score yet") : std::to_string(it->second));
    return [this, alive, heading = catalogue_.leaderboardName, rows = std::move(rows)] {
      if (!alive.expired()) OpenScreen("LEADERBOARD", heading, rows);
    };
  });
}

void DesktopPlayGames::OpenScreen(const std::string& title, const std::string& heading, const Rows& rows) {
  CloseScreen();  // one service screen at a time, as on the phone
  GameObject* root = ScreenRoot(ctx_, "gamesScreen");
  screen_ = root;
  Text(Centred(root, "title", {0, 460}, {600, 90}), title, 48, true, kText);
  // Rows start lower when there is a heading. The heading reaches down to 350 (380 less half of
  // 60) and a first row at 280 reaches up to 340, so they do not meet; at 330 the row would cover
  // it. The step of 140 leaves 20 between rows 120 high.
  float y = 330;
  if (!heading.empty()) {
    Text(Centred(root, "heading", {0, 380}, {600, 60}), heading, 34, true, kDim);
    y = 280;
  }
  for (size_t i = 0; i < rows.size(); ++i, y -= 140) {
    GameObject* row = Centred(root, "row" + std::to_string(i), {0, y}, {600, 120});
    RoundedBox(row, kRow);
    Text(Centred(row, "name", {-130, 0}, {320, 110}), rows[i].first, 36, true, kText, Label::Align::Left);
    Text(Centred(row, "state", {150, 0}, {260, 110}), rows[i].second, 30, false, kDim, Label::Align::Right);
  }
  CloseControl(ctx_, root, "gamesScreen_close", [this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) CloseScreen();
  });
}

// Does nothing when no screen is open or its object is already gone, which lets OpenScreen call it
// first without asking.
void DesktopPlayGames::CloseScreen() {
  if (GameObject* go = screen_.Get()) ctx_.world.Destroy(go);
  screen_.Reset();
}

void DesktopPlayGames::ShowSelectSavedGameUI(const ChooserOptions& options,
                                             std::function<void(SelectStatus, SavedGame)> done) {
  const Status gate = SavedGamesGate("the saved games chooser");
  // `Selected` stands here for "go on" and is never answered from this function; each other value
  // is a refusal. A gate result other than success or an authentication error becomes
  // InternalError.
  SelectStatus status = gate == Status::Success               ? SelectStatus::Selected
                        : gate == Status::AuthenticationError ? SelectStatus::AuthenticationError
                                                              : SelectStatus::InternalError;
  // Unlike the other screens, an open chooser is not replaced by a second request: the first
  // caller still waits for its answer. An entry limit below 1 is refused here, which BuildChooser
  // relies on when it casts the limit to an unsigned size.
  if (status == SelectStatus::Selected && (options.maxEntries < 1 || chooser_)) {
    ctx_.log.Error(chooser_ ? "Play Games: the saved games chooser is open already"
                            : "Play Games: the saved games chooser needs room for at least one entry");
    status = SelectStatus::BadInputError;
  }
  if (status != SelectStatus::Selected) {
    Answer([status, done] {
      if (done) done(status, SavedGame{});
    });
    return;
  }
  // Set before the list has been read, so a second request is refused during the wait too. The
  // serial tells this chooser from a later one.
  chooser_ = std::make_unique<Chooser>(Chooser{options, std::move(done), ++chooserSerial_, {}});
  const uint64_t asked = chooser_->serial;
  Submit(RequestDelay(),
         [this, asked, alive = std::weak_ptr<int>(alive_)](PlayGamesStore& s, PlayGamesNotes& notes) {
           std::vector<SavedGame> games = s.List(notes);
           return [this, asked, alive, games = std::move(games)] {
             // A late list must not fill another chooser: if number 4 was closed and number 5
             // opened meanwhile, the answer asked for by 4 finds serial 5 and is dropped.
             if (alive.expired() || !chooser_ || chooser_->serial != asked) return;
             chooser_->entries = games;
             BuildChooser();
           };
         });
}

// Builds the whole screen anew from `chooser_->entries`, both for the first list and after each
// deletion, so the index each button captures matches the entries it was built from. `chooser_`
// must be set; the callers test it first.
void DesktopPlayGames::BuildChooser() {
  if (GameObject* old = chooserRoot_.Get()) ctx_.world.Destroy(old);
  const Chooser& c = *chooser_;
  GameObject* root = ScreenRoot(ctx_, "gamesChooser");
  chooserRoot_ = root;
  const std::weak_ptr<int> alive = alive_;
  Text(Centred(root, "title", {0, 460}, {600, 90}), WithoutOuterSpaces(c.options.title), 44, true, kText);
  // The limit cuts only what is shown. `entries` keeps the rest, so a game beyond the limit can
  // take a freed place, and CreateEntry avoids the names of hidden games too.
  const size_t shown = std::min(c.entries.size(), static_cast<size_t>(c.options.maxEntries));
  float y = 320;
  for (size_t i = 0; i < shown; ++i, y -= 170) {
    const SavedGame& g = c.entries[i];
    const std::string text = (g.description.empty() ? g.name : g.description) + "\n" +
                             PlayedText(g.playedSeconds) + " played, " + DateText(g.modifiedUnixSeconds);
    // Both layouts fill the same 600 units. With deletion allowed, a slot 460 wide centred at -70
    // spans -300 to 160, and the delete button 120 wide at 240 spans 180 to 300, leaving a gap of
    // 20. Without it the slot alone spans -300 to 300.
    const float width = c.options.allowDelete ? 460 : 600;
    GameObject* slot =
        Button(root, "gamesChooser_slot" + std::to_string(i), {c.options.allowDelete ? -70.0f : 0, y},
               {width, 150}, text, kRow, [this, alive, i] {
                 // The index is tested again at the click, since it was captured when the button
                 // was made and the entries may have changed since.
                 if (!alive.expired() && chooser_ && i < chooser_->entries.size())
                   CloseChooser(SelectStatus::Selected, chooser_->entries[i]);
               });
    // Relies on Button putting a Label under the object it returns; the size is set afterwards
    // because the slot carries two lines of text.
    slot->GetComponentInChildren<Label>()->fontSize = 28;
    if (c.options.allowDelete)
      Button(root, "gamesChooser_delete" + std::to_string(i), {240, y}, {120, 150}, "DEL", kDelete,
             [this, alive, i] {
               if (!alive.expired()) DeleteEntry(i);
             });
  }
  // With no slots the loop has not moved `y`, so this text stands where the first slot would.
  if (shown == 0) Text(Centred(root, "empty", {0, y}, {600, 150}), "No saved games", 34, false, kDim);
  if (c.options.allowCreate)
    Button(root, "gamesChooser_create", {0, -300}, {400, 110}, "NEW SAVED GAME", kButton, [this, alive] {
      if (!alive.expired()) CreateEntry();
    });
  CloseControl(ctx_, root, "gamesChooser_close", [this, alive] {
    if (!alive.expired()) CloseChooser(SelectStatus::Closed, SavedGame{});
  });
}

// `game` is taken by value because the caller may pass an element of `chooser_->entries`, which is
// destroyed by the reset below before the answer uses it.
void DesktopPlayGames::CloseChooser(SelectStatus status, SavedGame game) {
  // A second close, such as the back key after a click, ends here, so `done` is answered at most
  // once.
  if (!chooser_) return;
  // The callback is moved out before the chooser that owns it goes. By the time it runs `chooser_`
  // is empty, so it may open a new chooser without being refused as a second one.
  std::function<void(SelectStatus, SavedGame)> done = std::move(chooser_->done);
  chooser_.reset();
  if (GameObject* go = chooserRoot_.Get()) ctx_.world.Destroy(go);
  chooserRoot_.Reset();
  // Answered from the queue, not from inside the click that chose.
  if (done) ctx_.mainThread.Post([done, status, game] { done(status, game); });
}

void DesktopPlayGames::DeleteEntry(size_t index) {
  if (!chooser_ || index >= chooser_->entries.size()) return;
  // Copied before the erase, which destroys the entry; the worker needs the name later.
  const std::string name = chooser_->entries[index].name;
  chooser_->entries.erase(chooser_->entries.begin() + static_cast<std::ptrdiff_t>(index));
  // The entry leaves the screen at once, without waiting for the worker; the list read after the
  // deletion then replaces this guess.
  BuildChooser();
  Debug("deleting " + name);
  const uint64_t asked = chooser_->serial;
  Submit(RequestDelay(),
         [this, name, asked, alive = std::weak_ptr<int>(alive_)](PlayGamesStore& s, PlayGamesNotes& notes) {
           // The result is not needed here: a failure is already in the notes, and a game whose
           // metadata could not be removed comes back on the screen with the new list. The
           // deletion goes ahead even if the chooser closes meanwhile; only the refresh is
           // dropped.
           s.Delete(name, notes);
           std::vector<SavedGame> games = s.List(notes);
           return [this, asked, alive, games = std::move(games)] {
             if (alive.expired() || !chooser_ || chooser_->serial != asked) return;
             chooser_->entries = games;  // a game beyond the entry limit may move up
             BuildChooser();
           };
         });
}

void DesktopPlayGames::CreateEntry() {
  if (!chooser_) return;
  std::string name;
  // Takes the lowest free number: with "game1" and "game3" present the name is "game2". The
  // entries are finite, so some number is free and the loop ends.
  for (int n = 1; name.empty(); ++n) {
    const std::string candidate = "game" + std::to_string(n);
    if (std::none_of(chooser_->entries.begin(), chooser_->entries.end(),
                     [&](const SavedGame& g) { return g.name == candidate; }))
      name = candidate;
  }
  // Nothing is written to disk here; the caller gets a name with no files behind it, which the
  // store's Read treats as empty data.
  SavedGame fresh;
  fresh.name = name;
  fresh.valid = true;
  CloseChooser(SelectStatus::Selected, fresh);
}

}  // namespace rebound
