// Sections: the catalogue; the profile and saved games on disk (worker thread); the worker;
// requests and their delivery; the requests; the screens.
#include "engine/services/desktop/DesktopPlayGames.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/ui/Widgets.h"

namespace rebound {

using nlohmann::json;
namespace fs = std::filesystem;

// ---- The catalogue -------------------------------------------------------------------------

DesktopPlayGames::Catalogue DesktopPlayGames::CatalogueFromSettings(const Settings& settings) {
  struct Known {
    const char* constant;
    const char* name;
  };
  static constexpr Known kAchievements[] = {
      {"achievement_jogger", "Jogger"},     {"achievement_sprinter", "Sprinter"},
      {"achievement_runner", "Runner"},     {"achievement_marathoner", "Marathoner"},
      {"achievement_iron_man", "Iron Man"},
  };
  Catalogue c;
  for (const Known& k : kAchievements)
    c.achievements.push_back({settings.Get(std::string("GPGSIds.") + k.constant), k.name, 0});
  c.leaderboardId = settings.Get("GPGSIds.leaderboard_top_score");
  c.leaderboardName = "Top Score";
  return c;
}

// ---- The profile and the saved games on disk (worker thread only) --------------------------

namespace {

struct AchievementState {
  bool unlocked = false;
  double progress = 0;  // percent
  int steps = 0;
};

struct Profile {
  std::string playerId;
  std::string name = "Desktop Player";
  std::map<std::string, AchievementState> achievements;
  std::map<std::string, int64_t> best;  // leaderboard id -> best score
};

bool IsPlayerId(const std::string& id) {
  return id.size() == 21 && id[0] == 'g' &&
         std::all_of(id.begin() + 1, id.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Throws std::runtime_error saying what is wrong (never quoting the text).
Profile ParseProfile(const std::string& text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    throw std::runtime_error("not valid JSON (at byte " + std::to_string(e.byte) + ")");
  }
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  Profile p;
  try {
    p.playerId = j.at("playerId").get<std::string>();
    p.name = j.at("name").get<std::string>();
    for (const auto& [id, a] : j.at("achievements").items()) {
      AchievementState s;
      s.unlocked = a.at("unlocked").get<bool>();
      s.progress = a.at("progress").get<double>();
      s.steps = a.at("steps").get<int>();
      p.achievements[id] = s;
    }
    for (const auto& [id, score] : j.at("leaderboards").items()) {
      if (!score.is_number_integer()) throw std::runtime_error("a leaderboard score is not an integer");
      p.best[id] = score.get<int64_t>();
    }
  } catch (const json::exception&) {
    throw std::runtime_error("a field is missing or has the wrong type");
  }
  if (!IsPlayerId(p.playerId)) throw std::runtime_error("the player id is not \"g\" and 20 digits");
  return p;
}

std::string ProfileText(const Profile& p) {
  json achievements = json::object();
  for (const auto& [id, s] : p.achievements)
    achievements[id] = {{"unlocked", s.unlocked}, {"progress", s.progress}, {"steps", s.steps}};
  json best = json::object();
  for (const auto& [id, score] : p.best) best[id] = score;
  const json j = {
      {"playerId", p.playerId}, {"name", p.name}, {"achievements", achievements}, {"leaderboards", best}};
  return j.dump(2) + "\n";
}

// The service's rule for saved game names: 1 to 100 of letters, digits and "-._~", not starting
// with a dot (which also keeps every name inside the saved games folder).
bool IsSavedGameName(const std::string& name) {
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
           ch == '.' || ch == '_' || ch == '~';
  });
}

int64_t NowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// Log lines made on the worker, written on the main thread with the answer.
struct DesktopPlayGames::Notes {
  std::vector<std::pair<Log::Level, std::string>> lines;
  void Info(std::string s) { lines.emplace_back(Log::Level::Info, std::move(s)); }
  void Warning(std::string s) { lines.emplace_back(Log::Level::Warning, std::move(s)); }
  void Error(std::string s) { lines.emplace_back(Log::Level::Error, std::move(s)); }
};

struct DesktopPlayGames::Store {
  explicit Store(const std::string& dataFolder)
      : folder(dataFolder + "/playgames"),
        profilePath(folder + "/profile.json"),
        savedFolder(folder + "/saved") {}

  const std::string folder;
  const std::string profilePath;
  const std::string savedFolder;
  bool loaded = false;
  Profile profile;

  // Loads the profile, or starts one with `newId`. False when no profile could be kept.
  bool Load(const std::string& newId, Notes& notes) {
    if (loaded) return true;
    if (const auto text = ReadTextFile(profilePath)) {
      try {
        profile = ParseProfile(*text);
        loaded = true;
        return true;
      } catch (const std::exception& e) {
        try {
          const std::string aside = KeepAside(profilePath);
          notes.Error("Play Games: the profile " + profilePath + " is damaged (" + e.what() +
                      "); kept aside as " + aside + ", a new player starts");
        } catch (const std::exception& moved) {
          notes.Error("Play Games: the profile " + profilePath + " is damaged (" + e.what() +
                      ") and cannot be kept aside (" + moved.what() + "); sign-in fails");
          return false;
        }
      }
    }
    if (!IsPlayerId(newId)) {
      notes.Error("Play Games: no player id to start a profile with");
      return false;
    }
    Profile fresh;
    fresh.playerId = newId;
    if (!Write(fresh, notes)) return false;
    profile = std::move(fresh);
    loaded = true;
    return true;
  }

  bool Write(const Profile& p, Notes& notes) {
    try {
      CreateDirectories(folder);
      WriteFileAtomic(profilePath, ProfileText(p));
      return true;
    } catch (const std::exception& e) {
      notes.Error(std::string("Play Games: ") + e.what());
      return false;
    }
  }

  // Applies `change` to a copy and keeps it only once it is on disk.
  template <class F>
  bool Change(Notes& notes, F&& change) {
    if (!loaded) return false;
    Profile next = profile;
    change(next);
    if (!Write(next, notes)) return false;
    profile = std::move(next);
    return true;
  }

  std::string DataPath(const std::string& name) const { return savedFolder + "/" + name + ".bin"; }
  std::string MetaPath(const std::string& name) const { return savedFolder + "/" + name + ".json"; }

  // The stored metadata of `name`; a damaged file reads as empty metadata with a warning.
  SavedGame Describe(const std::string& name, Notes& notes) const {
    SavedGame g;
    g.name = name;
    g.valid = true;
    const auto text = ReadTextFile(MetaPath(name));
    if (!text) return g;
    try {
      const json j = json::parse(*text);
      g.description = j.at("description").get<std::string>();
      g.playedSeconds = j.at("playedSeconds").get<double>();
      g.modifiedUnixSeconds = j.at("modified").get<int64_t>();
    } catch (const json::exception&) {
      notes.Warning("Play Games: the saved game metadata " + MetaPath(name) +
                    " is damaged; it reads as empty until the next commit");
      g.description.clear();
      g.playedSeconds = 0;
      g.modifiedUnixSeconds = 0;
    }
    return g;
  }

  // Every stored saved game, newest first (then by name).
  std::vector<SavedGame> List(Notes& notes) const {
    std::vector<SavedGame> out;
    std::error_code ec;
    for (fs::directory_iterator it(savedFolder, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path p = it->path();
      if (p.extension() != ".json") continue;
      const std::string name = p.stem().string();
      if (IsSavedGameName(name)) out.push_back(Describe(name, notes));
    }
    std::sort(out.begin(), out.end(), [](const SavedGame& a, const SavedGame& b) {
      return a.modifiedUnixSeconds != b.modifiedUnixSeconds ? a.modifiedUnixSeconds > b.modifiedUnixSeconds
                                                            : a.name < b.name;
    });
    return out;
  }

  bool Read(const std::string& name, std::vector<uint8_t>& data, Notes& notes) const {
    if (!FileExists(DataPath(name))) {
      data.clear();  // opened but never committed: empty
      return true;
    }
    const auto text = ReadTextFile(DataPath(name));
    if (!text) {
      notes.Error("Play Games: cannot read " + DataPath(name));
      return false;
    }
    data.assign(text->begin(), text->end());
    return true;
  }

  bool Commit(SavedGame& game, const std::vector<uint8_t>& data, Notes& notes) {
    try {
      CreateDirectories(savedFolder);
      const std::string meta = MetaPath(game.name);
      if (const auto old = ReadTextFile(meta); old && !json::accept(*old)) {
        const std::string aside = KeepAside(meta);
        notes.Warning("Play Games: the damaged metadata " + meta + " was kept aside as " + aside);
      }
      game.modifiedUnixSeconds = NowUnixSeconds();
      // The data first: metadata naming a commit whose data is missing would be worse than the
      // reverse, and a reader treats missing metadata as empty.
      WriteFileAtomic(DataPath(game.name),
                      std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
      const json j = {{"description", game.description},
                      {"playedSeconds", game.playedSeconds},
                      {"modified", game.modifiedUnixSeconds}};
      WriteFileAtomic(meta, j.dump(2) + "\n");
      return true;
    } catch (const std::exception& e) {
      notes.Error(std::string("Play Games: ") + e.what());
      return false;
    }
  }

  bool Delete(const std::string& name, Notes& notes) {
    std::error_code a, b;
    fs::remove(DataPath(name), a);
    fs::remove(MetaPath(name), b);
    if (a || b) {
      notes.Error("Play Games: cannot delete the saved game " + name + ": " + (a ? a : b).message());
      return false;
    }
    return true;
  }
};

// ---- The worker ----------------------------------------------------------------------------

struct DesktopPlayGames::Request {
  double due = 0;  // unscaled game time
  // Set by the worker under its lock.
  bool done = false;
  std::function<void()> answer;
  Notes notes;
};

class DesktopPlayGames::Worker {
 public:
  explicit Worker(const std::string& dataFolder) : store_(dataFolder), thread_([this] { Run(); }) {}
  // Finishes the requests already asked for (a commit in the queue is not lost), then ends.
  ~Worker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Push(std::shared_ptr<Request> r, Work work) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back({std::move(r), std::move(work)});
    }
    wake_.notify_all();
  }

  // Main thread: true once `r` is done, waiting at most `limit`.
  bool WaitDone(Request& r, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    return finished_.wait_for(lock, limit, [&] { return r.done; });
  }

 private:
  struct Job {
    std::shared_ptr<Request> request;
    Work work;
  };

  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Notes notes;
      std::function<void()> answer;
      try {
        answer = job.work(store_, notes);
      } catch (const std::exception& e) {
        notes.Error(std::string("Play Games: a request failed: ") + e.what());
      }
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        job.request->answer = std::move(answer);
        job.request->notes = std::move(notes);
        job.request->done = true;
      }
      finished_.notify_all();
    }
  }

  Store store_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts running in the constructor
};

// ---- Requests and their delivery -----------------------------------------------------------

DesktopPlayGames::DesktopPlayGames(Context& ctx)
    : DesktopPlayGames(ctx, CatalogueFromSettings(ctx.settings)) {}

DesktopPlayGames::DesktopPlayGames(Context& ctx, Catalogue catalogue)
    : ctx_(ctx), catalogue_(std::move(catalogue)), worker_(std::make_unique<Worker>(ctx.dataFolder)) {}

DesktopPlayGames::~DesktopPlayGames() {
  alive_.reset();
  // Handles read empty once the world has ended, so this is safe at the context's end too.
  for (Ref<GameObject>* r : {&screen_, &chooserRoot_})
    if (GameObject* go = r->Get()) go->world().Destroy(go);
  worker_.reset();
}

void DesktopPlayGames::Submit(double delay, Work work) {
  auto r = std::make_shared<Request>();
  r->due = ctx_.time.unscaledTime + std::max(0.0, delay);
  pending_.push_back(r);
  worker_->Push(r, std::move(work));
  PostPump();
}

void DesktopPlayGames::PostPump() {
  if (pumpPosted_) return;
  pumpPosted_ = true;
  ctx_.mainThread.Post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) Pump();
  });
}

void DesktopPlayGames::Pump() {
  pumpPosted_ = false;
  const double now = ctx_.time.unscaledTime;
  std::vector<std::shared_ptr<Request>> ready;
  for (auto it = pending_.begin(); it != pending_.end();) {
    // A due answer waits for the worker here, so it lands at the same frame in every run.
    if (now + 1e-9 >= (*it)->due && worker_->WaitDone(**it, std::chrono::seconds(5))) {
      ready.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  if (!pending_.empty()) PostPump();
  const std::weak_ptr<int> alive = alive_;
  for (const std::shared_ptr<Request>& r : ready) {
    for (const auto& [level, text] : r->notes.lines) ctx_.log.Write(level, text);
    if (r->answer) GuardedCall(ctx_.log, "Play Games answer", r->answer);
    if (alive.expired()) return;  // an answer replaced this backend
  }
}

double DesktopPlayGames::RequestDelay() const { return ctx_.settings.GetFloat("games.requestDelay"); }

DesktopPlayGames::Failing DesktopPlayGames::FailSetting() const {
  const std::string v = ctx_.settings.Get("games.fail");
  if (v == "none") return Failing::None;
  if (v == "reports") return Failing::Reports;
  if (v == "savedGames") return Failing::SavedGames;
  if (v == "all") return Failing::All;
  ctx_.log.Error("games.fail must be none, reports, savedGames or all; nothing fails");
  return Failing::None;
}

void DesktopPlayGames::Answer(std::function<void()> answer) {
  Submit(RequestDelay(), [answer = std::move(answer)](Store&, Notes&) { return answer; });
}

void DesktopPlayGames::Debug(const std::string& line) {
  if (debugLog_) ctx_.log.Info("Play Games: " + line);
}

// ---- The requests --------------------------------------------------------------------------

void DesktopPlayGames::Configure(bool enableSavedGames, bool debugLog) {
  savedGamesEnabled_ = enableSavedGames;
  debugLog_ = debugLog;
}

void DesktopPlayGames::Authenticate(Done done) {
  const std::string outcome = ctx_.settings.Get("games.signIn");
  const double delay = ctx_.settings.GetFloat("games.signInDelay");
  Debug("sign-in asked (" + outcome + ")");
  if (outcome != "success") {
    if (outcome != "failure" && outcome != "cancel")
      ctx_.log.Error("games.signIn must be success, failure or cancel; the sign-in fails");
    Submit(delay, [this, outcome, done, alive = std::weak_ptr<int>(alive_)](Store&, Notes&) {
      return [this, outcome, done, alive] {
        if (alive.expired()) return;
        ctx_.log.Info(outcome == "cancel" ? "Play Games: the player cancelled the sign-in"
                                          : "Play Games: the sign-in failed");
        signedIn_ = false;
        if (done) done(false);
      };
    });
    return;
  }
  // A new player's id is drawn here, on the main thread, from the seeded source: the same run
  // draws the same id, and a known player draws nothing.
  std::string newId;
  if (!identityKnown_) {
    newId = "g";
    for (int i = 0; i < 20; ++i) newId += static_cast<char>('0' + ctx_.random.Range(0, 10));
  }
  Submit(delay, [this, newId, done, alive = std::weak_ptr<int>(alive_)](Store& s, Notes& notes) {
    const bool ok = s.Load(newId, notes);
    const std::string id = ok ? s.profile.playerId : std::string();
    const std::string name = ok ? s.profile.name : std::string();
    return [this, ok, id, name, done, alive] {
      if (alive.expired()) return;
      signedIn_ = ok;
      if (ok) {
        identityKnown_ = true;
        playerId_ = id;
        playerName_ = name;
        ctx_.log.Info("Play Games: signed in as " + name);
      }
      if (done) done(ok);
    };
  });
}

void DesktopPlayGames::SignOut() {
  if (signedIn_) Debug("signed out");
  signedIn_ = false;
}

void DesktopPlayGames::LoadFriends(Done done) {
  const bool ok = signedIn_;
  Answer([done, ok] {
    if (done) done(ok);
  });
}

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
  UpdateAchievement(achievementId, 0, steps, std::move(done));
}

void DesktopPlayGames::UpdateAchievement(const std::string& id, double percent, int steps, Done done) {
  int total = 1;
  const CatalogueEntry* known = nullptr;
  for (const CatalogueEntry& e : catalogue_.achievements)
    if (e.id == id) known = &e;
  if (known && known->totalSteps > 0) total = known->totalSteps;
  Debug(std::string(steps > 0 ? "increment of " : "progress of ") +
        (known ? known->name : std::string("an achievement not in the catalogue")));
  Submit(RequestDelay(), [id, percent, steps, total, done](Store& s, Notes& notes) {
    const bool ok = s.Change(notes, [&](Profile& p) {
      AchievementState& a = p.achievements[id];
      a.progress = std::max(a.progress, percent);
      a.steps += steps;
      if (a.progress >= 100 || (steps > 0 && a.steps >= total)) {
        a.unlocked = true;
        a.progress = 100;
      }
    });
    return [ok, done] {
      if (done) done(ok);
    };
  });
}

void DesktopPlayGames::ReportScore(int64_t score, const std::string& leaderboardId, Done done) {
  if (ReportsRefused("a score post", done)) return;
  Debug("score " + std::to_string(score) + " posted");
  Submit(RequestDelay(), [score, leaderboardId, done](Store& s, Notes& notes) {
    const bool ok = s.Change(notes, [&](Profile& p) {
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
  Submit(RequestDelay(), [name, done](Store& s, Notes& notes) {
    const SavedGame game = s.Describe(name, notes);
    return [game, done] {
      if (done) done(Status::Success, game);
    };
  });
}

void DesktopPlayGames::ReadSavedGame(const SavedGame& game,
                                     std::function<void(Status, std::vector<uint8_t>)> done) {
  Status status = SavedGamesGate("reading a saved game");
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
  Submit(RequestDelay(), [name = game.name, done](Store& s, Notes& notes) {
    std::vector<uint8_t> data;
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
  SavedGame written = game;
  written.description = description;
  written.playedSeconds = playedSeconds;
  Submit(RequestDelay(), [written, data = std::move(data), done](Store& s, Notes& notes) mutable {
    const Status st = s.Commit(written, data, notes) ? Status::Success : Status::InternalError;
    if (st != Status::Success) written = SavedGame{};
    return [st, written, done] {
      if (done) done(st, written);
    };
  });
}

// ---- The screens ---------------------------------------------------------------------------

namespace {

constexpr int kScreenOrder = 200;  // over the game's UI and its loading cover
const Color kBackdrop{0.02f, 0.03f, 0.06f, 0.85f};
const Color kPanel{0.12f, 0.14f, 0.2f, 1};
const Color kRow{0.2f, 0.23f, 0.32f, 1};
const Color kButton{0.2f, 0.55f, 0.35f, 1};
const Color kDelete{0.7f, 0.22f, 0.22f, 1};
const Color kText{1, 1, 1, 1};
const Color kDim{0.7f, 0.74f, 0.8f, 1};

GameObject* Node(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size) {
  GameObject* go = parent->world().CreateObject(name);
  go->SetParent(parent, false);
  go->AddComponent<RectTransform>()->sizeDelta = size;
  go->SetLocalPosition({pos.x, pos.y, 0});
  return go;
}

GameObject* Fill(GameObject* parent, const std::string& name) {
  GameObject* go = Node(parent, name, {0, 0}, {0, 0});
  auto* rt = go->GetComponent<RectTransform>();
  rt->anchorMin = {0, 0};
  rt->anchorMax = {1, 1};
  return go;
}

void Text(GameObject* go, const std::string& text, float size, bool bold, Color color,
          Label::Align align = Label::Align::Center) {
  auto* l = go->AddComponent<Label>();
  l->text = text;
  l->fontSize = size;
  l->bold = bold;
  l->color = color;
  l->alignment = align;
  l->wrap = true;
}

void Box(GameObject* go, Color color) {
  auto* s = go->AddComponent<Sprite>();
  s->shape = Sprite::Shape::Rounded;
  s->cornerRadius = 20;
  s->color = color;
}

GameObject* Button(GameObject* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
                   Color color, std::function<void()> onClick) {
  GameObject* b = Node(parent, name, pos, size);
  Box(b, color);
  b->AddComponent<TouchArea>();
  ClickListener::Get(b)->onClick = [onClick = std::move(onClick)](GameObject*) { onClick(); };
  Text(Fill(b, "label"), text, 34, true, kText);
  return b;
}

// A root canvas over everything, whose backdrop takes the taps meant for what lies under it.
GameObject* ScreenRoot(Context& ctx, const std::string& name) {
  GameObject* root = ctx.world.CreateObject(name);
  root->AddComponent<Canvas>()->sortingOrder = kScreenOrder;
  ctx.world.DontDestroyOnLoad(root);
  GameObject* backdrop = Fill(root, name + "_backdrop");
  backdrop->AddComponent<Sprite>()->color = kBackdrop;
  backdrop->AddComponent<TouchArea>();
  ClickListener::Get(backdrop)->onClick = [](GameObject*) {};
  Box(Node(root, "panel", {0, 0}, {660, 1080}), kPanel);
  return root;
}

std::string PlayedText(double seconds) {
  const auto total = static_cast<int64_t>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return buf;
}

std::string DateText(int64_t unixSeconds) {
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
  Submit(RequestDelay(), [this, alive = std::weak_ptr<int>(alive_)](Store& s, Notes&) {
    Rows rows;
    std::vector<std::string> listed;
    for (const CatalogueEntry& e : catalogue_.achievements) {  // the catalogue is never changed
      listed.push_back(e.id);
      const auto it = s.profile.achievements.find(e.id);
      const AchievementState a = it == s.profile.achievements.end() ? AchievementState{} : it->second;
      std::string state = a.unlocked ? "Unlocked" : "Locked";
      if (!a.unlocked && e.totalSteps > 0 && a.steps > 0)
        state += " - " + std::to_string(a.steps) + "/" + std::to_string(e.totalSteps) + " steps";
      else if (!a.unlocked && a.progress > 0)
        state += " - " + std::to_string(static_cast<int>(a.progress)) + "%";
      rows.emplace_back(e.name, state);
    }
    for (const auto& [id, a] : s.profile.achievements)
      if (std::find(listed.begin(), listed.end(), id) == listed.end())
        rows.emplace_back("Not in the catalogue", a.unlocked ? "Unlocked" : "Locked");
    return [this, alive, rows = std::move(rows)] {
      if (!alive.expired()) OpenScreen("ACHIEVEMENTS", rows);
    };
  });
}

void DesktopPlayGames::ShowLeaderboardUI() {
  if (!signedIn_) {
    ctx_.log.Info("Play Games: the leaderboard screen needs a signed-in player");
    return;
  }
  Submit(RequestDelay(), [this, alive = std::weak_ptr<int>(alive_)](Store& s, Notes&) {
    const auto it = s.profile.best.find(catalogue_.leaderboardId);
    Rows rows;
    rows.emplace_back(catalogue_.leaderboardName, it == s.profile.best.end()
                                                      ? std::string("No score yet")
                                                      : "Best score: " + std::to_string(it->second));
    rows.emplace_back(s.profile.name, "");
    return [this, alive, rows = std::move(rows)] {
      if (!alive.expired()) OpenScreen("LEADERBOARD", rows);
    };
  });
}

void DesktopPlayGames::OpenScreen(const std::string& title, const Rows& rows) {
  CloseScreen();  // one service screen at a time, as on the phone
  GameObject* root = ScreenRoot(ctx_, "gamesScreen");
  screen_ = root;
  Text(Node(root, "title", {0, 460}, {600, 90}), title, 48, true, kText);
  float y = 330;
  for (size_t i = 0; i < rows.size(); ++i, y -= 140) {
    GameObject* row = Node(root, "row" + std::to_string(i), {0, y}, {600, 120});
    Box(row, kRow);
    Text(Node(row, "name", {-130, 0}, {320, 110}), rows[i].first, 36, true, kText, Label::Align::Left);
    Text(Node(row, "state", {150, 0}, {260, 110}), rows[i].second, 30, false, kDim, Label::Align::Right);
  }
  Button(root, "gamesScreen_close", {0, -460}, {300, 100}, "CLOSE", kButton,
         [this, alive = std::weak_ptr<int>(alive_)] {
           if (!alive.expired()) CloseScreen();
         });
}

void DesktopPlayGames::CloseScreen() {
  if (GameObject* go = screen_.Get()) ctx_.world.Destroy(go);
  screen_.Reset();
}

void DesktopPlayGames::ShowSelectSavedGameUI(const ChooserOptions& options,
                                             std::function<void(SelectStatus, SavedGame)> done) {
  const Status gate = SavedGamesGate("the saved games chooser");
  SelectStatus status = gate == Status::Success               ? SelectStatus::Selected
                        : gate == Status::AuthenticationError ? SelectStatus::AuthenticationError
                                                              : SelectStatus::InternalError;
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
  chooser_ = std::make_unique<Chooser>(Chooser{options, std::move(done), ++chooserSerial_, {}});
  const uint64_t asked = chooser_->serial;
  Submit(RequestDelay(), [this, asked, alive = std::weak_ptr<int>(alive_)](Store& s, Notes& notes) {
    std::vector<SavedGame> games = s.List(notes);
    return [this, asked, alive, games = std::move(games)] {
      if (alive.expired() || !chooser_ || chooser_->serial != asked) return;
      chooser_->entries = games;
      BuildChooser();
    };
  });
}

void DesktopPlayGames::BuildChooser() {
  if (GameObject* old = chooserRoot_.Get()) ctx_.world.Destroy(old);
  const Chooser& c = *chooser_;
  GameObject* root = ScreenRoot(ctx_, "gamesChooser");
  chooserRoot_ = root;
  const std::weak_ptr<int> alive = alive_;
  Text(Node(root, "title", {0, 460}, {600, 90}), c.options.title, 44, true, kText);
  const size_t shown = std::min(c.entries.size(), static_cast<size_t>(c.options.maxEntries));
  float y = 320;
  for (size_t i = 0; i < shown; ++i, y -= 170) {
    const SavedGame& g = c.entries[i];
    const std::string text = (g.description.empty() ? g.name : g.description) + "\n" +
                             PlayedText(g.playedSeconds) + " played, " + DateText(g.modifiedUnixSeconds);
    const float width = c.options.allowDelete ? 460 : 600;
    GameObject* slot =
        Button(root, "gamesChooser_slot" + std::to_string(i), {c.options.allowDelete ? -70.0f : 0, y},
               {width, 150}, text, kRow, [this, alive, i] {
                 if (!alive.expired() && chooser_ && i < chooser_->entries.size())
                   CloseChooser(SelectStatus::Selected, chooser_->entries[i]);
               });
    slot->GetComponentInChildren<Label>()->fontSize = 28;
    if (c.options.allowDelete)
      Button(root, "gamesChooser_delete" + std::to_string(i), {240, y}, {120, 150}, "DEL", kDelete,
             [this, alive, i] {
               if (!alive.expired()) DeleteEntry(i);
             });
  }
  if (shown == 0) Text(Node(root, "empty", {0, y}, {600, 150}), "No saved games", 34, false, kDim);
  if (c.options.allowCreate)
    Button(root, "gamesChooser_create", {0, -300}, {400, 110}, "NEW SAVED GAME", kButton, [this, alive] {
      if (!alive.expired()) CreateEntry();
    });
  Button(root, "gamesChooser_close", {0, -460}, {300, 100}, "CLOSE", kButton, [this, alive] {
    if (!alive.expired()) CloseChooser(SelectStatus::Closed, SavedGame{});
  });
}

void DesktopPlayGames::CloseChooser(SelectStatus status, SavedGame game) {
  if (!chooser_) return;
  std::function<void(SelectStatus, SavedGame)> done = std::move(chooser_->done);
  chooser_.reset();
  if (GameObject* go = chooserRoot_.Get()) ctx_.world.Destroy(go);
  chooserRoot_.Reset();
  // Answered from the queue, not from inside the click that chose.
  if (done) ctx_.mainThread.Post([done, status, game] { done(status, game); });
}

void DesktopPlayGames::DeleteEntry(size_t index) {
  if (!chooser_ || index >= chooser_->entries.size()) return;
  const std::string name = chooser_->entries[index].name;
  chooser_->entries.erase(chooser_->entries.begin() + static_cast<std::ptrdiff_t>(index));
  BuildChooser();
  Debug("deleting " + name);
  const uint64_t asked = chooser_->serial;
  Submit(RequestDelay(), [this, name, asked, alive = std::weak_ptr<int>(alive_)](Store& s, Notes& notes) {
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
  for (int n = 1; name.empty(); ++n) {
    const std::string candidate = "game" + std::to_string(n);
    if (std::none_of(chooser_->entries.begin(), chooser_->entries.end(),
                     [&](const SavedGame& g) { return g.name == candidate; }))
      name = candidate;
  }
  SavedGame fresh;
  fresh.name = name;
  fresh.valid = true;
  CloseChooser(SelectStatus::Selected, fresh);
}

}  // namespace rebound
