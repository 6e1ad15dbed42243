// The desktop Play Games backend driven through a real context and frame loop: answers come on
// the main thread after their delay, the profile and the saved games live in the data folder,
// and the screens are worked through clicks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "engine/services/desktop/DesktopPlayGames.h"
#include "engine/ui/Widgets.h"
#include "support/FrameInput.h"
#include "support/Session.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;
using S = PlayGamesClient::Status;
using Sel = PlayGamesClient::SelectStatus;
using Policy = PlayGamesClient::ConflictPolicy;

// The project the backend is given, as an app gives it the game's.
const std::string kJogger = "CgkI-test-jogger";
const std::string kRunner = "CgkI-test-runner";
const std::string kTopScore = "CgkI-test-top-score";
// The ids are what the tests report progress and scores against, and the names beside them are
// what the screens and the banner show.
PlayGamesCatalogue Project() {
  return {{{kJogger, "Jogger"},
           {"CgkI-test-sprinter", "Sprinter"},
           {kRunner, "Runner"},
           {"CgkI-test-marathoner", "Marathoner"},
           {"CgkI-test-iron-man", "Iron Man"}},
          kTopScore,
          "Top Score"};
}

// One launch of the app on a data folder that outlives it, with the desktop backend.
struct Launch : testing::Session {
  // The settings go in before the backend is built, so whatever it reads while starting already
  // has the test's values.
  Launch(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& settings)
      : Session(nullptr, folder) {
    for (const auto& [k, v] : settings) ctx.settings.ApplyAssignment(k + "=" + v);
    InstallUiClickRouting(ctx);
    auto backend = std::make_unique<DesktopPlayGames>(ctx, Project());
    // A plain pointer kept for the calls below. Ownership moves to the context's services on the
    // next line, so it is valid only as long as this launch.
    games = backend.get();
    ctx.services.playGames = std::move(backend);
    games->Configure(true, true);
  }

  // Queues a click on the object with this name and runs the frame that handles it, so a test can
  // look at the result straight away. Answers to callbacks may still need one more frame.
  void Click(const std::string& name) {
    testing::FrameWithInput(engine, [&](Input& in) { in.QueueClick(name); });
  }
  // The back key in the next frame, as the window or a script gives it.
  void Back() {
    testing::FrameWithInput(engine, [](Input& in) { in.PressBack(); });
  }
  // Records whether every answer came on this (the main) thread.
  void OnMain() { offMain += std::this_thread::get_id() != mainThread; }

  // The optional tells "not answered yet" from an answer of false. Frames run until it holds a
  // value, and false is returned if none ever comes, after the expectation has already failed.
  bool SignIn() {
    std::optional<bool> ok;
    games->Authenticate([&](bool r) {
      OnMain();
      ok = r;
    });
    EXPECT_TRUE(FramesUntil([&] { return ok.has_value(); }));
    return ok.value_or(false);
  }
  // Takes a function that starts the request and hands it the callback to pass along, so that one
  // waiting loop serves progress and score reports alike.
  bool Report(const std::function<void(PlayGamesClient::Done)>& ask) {
    std::optional<bool> ok;
    ask([&](bool r) {
      OnMain();
      ok = r;
    });
    EXPECT_TRUE(FramesUntil([&] { return ok.has_value(); }));
    return ok.value_or(false);
  }
  // Like the helpers after it, this turns an asynchronous request into a plain result by running
  // frames. TimeoutError marks a request that was never answered; the failed expectation has been
  // recorded by then, so it cannot pass for a real status.
  std::pair<S, PlayGamesClient::SavedGame> Open(const std::string& name) {
    std::optional<std::pair<S, PlayGamesClient::SavedGame>> r;
    games->OpenSavedGame(name, Policy::LongestPlaytime, [&](S s, PlayGamesClient::SavedGame g) {
      OnMain();
      r.emplace(s, g);
    });
    EXPECT_TRUE(FramesUntil([&] { return r.has_value(); }));
    return r.value_or(std::pair<S, PlayGamesClient::SavedGame>{S::TimeoutError, {}});
  }
  std::pair<S, std::vector<uint8_t>> Read(const PlayGamesClient::SavedGame& g) {
    std::optional<std::pair<S, std::vector<uint8_t>>> r;
    games->ReadSavedGame(g, [&](S s, std::vector<uint8_t> d) {
      OnMain();
      r.emplace(s, d);
    });
    EXPECT_TRUE(FramesUntil([&] { return r.has_value(); }));
    return r.value_or(std::pair<S, std::vector<uint8_t>>{S::TimeoutError, {}});
  }
  // The data is moved into the request, and the returned saved game is the metadata as written,
  // with its new description and time.
  std::pair<S, PlayGamesClient::SavedGame> Commit(const PlayGamesClient::SavedGame& g,
                                                  const std::string& desc, double played,
                                                  std::vector<uint8_t> data) {
    std::optional<std::pair<S, PlayGamesClient::SavedGame>> r;
    games->CommitSavedGame(g, desc, played, std::move(data), [&](S s, PlayGamesClient::SavedGame w) {
      OnMain();
      r.emplace(s, w);
    });
    EXPECT_TRUE(FramesUntil([&] { return r.has_value(); }));
    return r.value_or(std::pair<S, PlayGamesClient::SavedGame>{S::TimeoutError, {}});
  }

  // Collects the label texts below the named object. A missing root gives an empty list, the same
  // as a root whose labels are all hidden, so tests that care about the difference call Find as
  // well.
  std::vector<std::string> Texts(const std::string& rootName) {
    std::vector<std::string> out;
    if (GameObject* root = ctx.world.Find(rootName)) {
      std::vector<Label*> labels;
      root->GetComponentsInChildren(labels);
      for (Label* l : labels) out.push_back(l->text);
    }
    return out;
  }
  // Matches part of a label, which lets a test look for a description without knowing what else
  // the row shows.
  bool HasText(const std::string& rootName, const std::string& text) {
    for (const std::string& t : Texts(rootName))
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  DesktopPlayGames* games = nullptr;
  // Taken when the launch is built, on the thread that runs the test and its frames. OnMain
  // compares each answer's thread with it and adds one to offMain for a mismatch.
  std::thread::id mainThread = std::this_thread::get_id();
  int offMain = 0;
};

class DesktopPlayGamesTest : public ::testing::Test {
 protected:
  // Starts the app again on the same folder, which is how the tests check what persists. The
  // reference from an earlier call dangles from here on, so anything needed from that launch must
  // be copied out first.
  Launch& Start(std::vector<std::pair<std::string, std::string>> settings = {}) {
    launch.reset();  // one context at a time, on the same folder
    launch = std::make_unique<Launch>(folder.string(), settings);
    return *launch;
  }
  std::string Path(const std::string& rel) const { return folder.string() + "/playgames/" + rel; }
  // Sees only the launch still held, since Start() destroys the one before. A test that needs the
  // check for each of several launches has to look at offMain itself.
  void TearDown() override {
    if (launch) {
      EXPECT_EQ(launch->offMain, 0) << "an answer came off the main thread";
    }
  }

  // Declared before launch so that it is destroyed after it: the backend goes first, while its
  // folder is still there.
  testing::TempFolder folder{"playgames"};
  std::unique_ptr<Launch> launch;
};

TEST_F(DesktopPlayGamesTest, SignInAnswersTheSettingsOutcomeOnlyAfterItsDelay) {
  struct Case {
    const char* outcome;
    const char* delay;  // nullptr: the default
    double seconds;
    bool ok;
  };
  const Case cases[] = {
      {"success", nullptr, 1.0, true},
      {"success", "0.5", 0.5, true},
      {"failure", "0.5", 0.5, false},
      {"cancel", "0.25", 0.25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.outcome) + " after " + std::to_string(c.seconds));
    std::vector<std::pair<std::string, std::string>> settings{{"games.signIn", c.outcome}};
    // Leaving the setting out for a null delay is what exercises the default of one second.
    if (c.delay) settings.emplace_back("games.signInDelay", c.delay);
    Launch& s = Start(settings);
    // Runs a frame before reading the clock, so the time of asking comes from a running loop.
    s.engine.Frame();
    const double askedAt = s.ctx.time.unscaledTime;
    std::optional<bool> ok;
    double answeredAt = 0;
    s.games->Authenticate([&](bool r) {
      s.OnMain();
      ok = r;
      answeredAt = s.ctx.time.unscaledTime;
    });
    EXPECT_FALSE(ok.has_value()) << "never from inside the call";
    ASSERT_TRUE(s.FramesUntil([&] { return ok.has_value(); }, 300));
    // The small tolerance allows for rounding when frame times are added up. The upper bound
    // allows two frames of 1/60 second, so a delay of 0.5 must be answered between 0.5 and about
    // 0.533.
    EXPECT_GE(answeredAt - askedAt, c.seconds - 1e-6);
    EXPECT_LE(answeredAt - askedAt, c.seconds + 2.0 / 60);
    EXPECT_EQ(*ok, c.ok);
    EXPECT_EQ(s.games->isAuthenticated(), c.ok);
    if (c.ok) {
      const std::string id = s.games->PlayerId();
      // The id is the letter g followed by 20 digits, 21 characters in all; the search from index
      // 1 checks that nothing but digits follows the letter.
      ASSERT_EQ(id.size(), 21u);
      EXPECT_EQ(id[0], 'g');
      EXPECT_EQ(id.find_first_not_of("0123456789", 1), std::string::npos);
      EXPECT_EQ(s.games->PlayerName(), "Desktop Player");
    } else {
      EXPECT_EQ(s.games->PlayerId(), "");
    }
    EXPECT_EQ(s.offMain, 0);
  }
}

TEST_F(DesktopPlayGamesTest, AchievementsAndTheBestScorePersistAndShowOnTheirScreens) {
  Launch& first = Start();
  ASSERT_TRUE(first.SignIn());
  // Copied into a string now, because the second Start() destroys this launch and its backend.
  const std::string player = first.games->PlayerId();
  EXPECT_TRUE(first.Report([&](auto d) { first.games->ReportProgress(kJogger, 100, d); }));
  EXPECT_TRUE(first.Report([&](auto d) { first.games->ReportProgress(kRunner, 40, d); }));
  EXPECT_TRUE(first.Report([&](auto d) { first.games->ReportScore(120, kTopScore, d); }));
  // A lower score is accepted, and so answers true, but it does not replace the best: the
  // leaderboard row further down still shows 120.
  EXPECT_TRUE(first.Report([&](auto d) { first.games->ReportScore(80, kTopScore, d); }));

  Launch& second = Start();
  EXPECT_FALSE(second.ctx.world.Find("gamesScreen"));
  second.games->ShowAchievementsUI();
  // Gives a screen that opens after a delay the time to appear, so that finding none is
  // meaningful.
  second.engine.RunSeconds(1);
  EXPECT_FALSE(second.ctx.world.Find("gamesScreen")) << "signed out, nothing opens";
  // The player's id is kept between runs but the signed-in state is not, so each launch has to
  // sign in again.
  ASSERT_TRUE(second.SignIn());
  EXPECT_EQ(second.games->PlayerId(), player) << "the same player in the next run";

  second.games->ShowAchievementsUI();
  ASSERT_TRUE(second.FramesUntil([&] { return second.ctx.world.Find("gamesScreen") != nullptr; }));
  const std::vector<std::string> texts = second.Texts("gamesScreen");
  const std::vector<std::string> want = {"Jogger",       "Unlocked",   "Sprinter", "Locked",   "Runner",
                                         "Locked - 40%", "Marathoner", "Locked",   "Iron Man", "Locked"};
  for (const std::string& w : want) EXPECT_NE(std::find(texts.begin(), texts.end(), w), texts.end()) << w;
  // Finding a text does not show how often it occurs, so the plain "Locked" rows are counted:
  // Sprinter, Marathoner and Iron Man. Runner does not count, since its text "Locked - 40%" is a
  // different string.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "Locked"), 3);
  second.Click("gamesScreen_close");
  EXPECT_FALSE(second.ctx.world.Find("gamesScreen"));

  second.games->ShowLeaderboardUI();
  ASSERT_TRUE(second.FramesUntil([&] { return second.ctx.world.Find("gamesScreen") != nullptr; }));
  EXPECT_EQ(second.Texts("gamesScreen/heading"), std::vector<std::string>{"Top Score"});
  EXPECT_EQ(second.Texts("gamesScreen/row0"), (std::vector<std::string>{"Desktop Player", "120"}))
      << "the player's row: name and best score";
  EXPECT_FALSE(second.ctx.world.Find("gamesScreen/row1"));
  second.ctx.world.DestroySceneObjects();  // what a scene switch does
  second.engine.Frame();
  EXPECT_TRUE(second.ctx.world.Find("gamesScreen")) << "the screen survives a scene change";
  second.Click("gamesScreen_close");
  second.engine.Frame();
  EXPECT_FALSE(second.ctx.world.Find("gamesScreen"));
}

TEST_F(DesktopPlayGamesTest, ASavedGameCommitsReadsBackAndPersists) {
  Launch& first = Start();
  ASSERT_TRUE(first.SignIn());
  auto [openStatus, game] = first.Open("ZandleSavedData");
  ASSERT_EQ(openStatus, S::Success);
  EXPECT_TRUE(game.valid);
  EXPECT_EQ(game.name, "ZandleSavedData");
  auto [readStatus, empty] = first.Read(game);
  EXPECT_EQ(readStatus, S::Success);
  EXPECT_TRUE(empty.empty()) << "a new saved game opens empty";
  EXPECT_FALSE(FileExists(Path("saved/ZandleSavedData.bin"))) << "opening writes nothing";

  // Zero bytes at both ends, a byte above the ASCII range and a newline: handling the data as
  // text, by stopping at a zero or translating line ends, would change it.
  const std::vector<uint8_t> bytes = {0, 1, 'A', 0xff, '\n', 0};
  auto [commitStatus, written] = first.Commit(game, "Saved game at 14:30", 52200, bytes);
  ASSERT_EQ(commitStatus, S::Success);
  EXPECT_EQ(written.description, "Saved game at 14:30");
  EXPECT_GT(written.modifiedUnixSeconds, 0);

  Launch& second = Start();
  ASSERT_TRUE(second.SignIn());
  auto [again, reopened] = second.Open("ZandleSavedData");
  ASSERT_EQ(again, S::Success);
  EXPECT_EQ(reopened.description, "Saved game at 14:30");
  EXPECT_EQ(reopened.playedSeconds, 52200);
  // The time has to come from what the commit stored, not from the moment of reopening.
  EXPECT_EQ(reopened.modifiedUnixSeconds, written.modifiedUnixSeconds);
  EXPECT_EQ(second.Read(reopened).second, bytes);
}

// The service announces an unlock as it records it: a banner at the top, once per achievement,
// unlocks that come together one after another, each for its few seconds.
TEST_F(DesktopPlayGamesTest, AnUnlockIsAnnouncedOnceInABannerAtTheTop) {
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  auto shown = [&] { return s.Texts("gamesBanner"); };  // active objects only: empty while hidden
  const std::vector<std::string> none;

  EXPECT_TRUE(s.Report([&](auto d) { s.games->ReportProgress(kRunner, 40, d); }));
  EXPECT_EQ(shown(), none) << "progress short of an unlock";
  EXPECT_TRUE(s.Report([&](auto d) { s.games->ReportProgress(kJogger, 100, d); }));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Achievement unlocked", "Jogger"}));
  const UiRect panel = RectOf(s.ctx.world.Find("gamesBanner/panel"));
  EXPECT_LT(panel.y, 80) << "at the top of the window";
  EXPECT_NEAR(panel.x + panel.w / 2, kCanvasWidth / 2, 0.5f);
  // The two runs bracket a display time of three seconds: still up at about 2.9, gone at about
  // 3.1.
  s.engine.RunSeconds(2.9);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Achievement unlocked", "Jogger"}));
  s.engine.RunSeconds(0.2);
  EXPECT_EQ(shown(), none) << "gone after its time";

  // Repeating an unlock still answers true; only the announcement is left out.
  EXPECT_TRUE(s.Report([&](auto d) { s.games->ReportProgress(kJogger, 100, d); }));
  EXPECT_EQ(shown(), none) << "unlocked already: nothing to announce";

  std::optional<bool> runner, sprinter;
  // Both requests are made without running frames between them, so the unlocks arrive together and
  // the second banner has to queue. One step is enough to unlock this achievement.
  s.games->ReportProgress(kRunner, 100, [&](bool ok) { runner = ok; });
  s.games->IncrementAchievement("CgkI-test-sprinter", 1, [&](bool ok) { sprinter = ok; });
  ASSERT_TRUE(s.FramesUntil([&] { return runner && sprinter; }));
  EXPECT_EQ(shown(), (std::vector<std::string>{"Achievement unlocked", "Runner"}));
  // Runner's three seconds end here and Sprinter's begin, so the queue moves on without another
  // request.
  s.engine.RunSeconds(3);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Achievement unlocked", "Sprinter"})) << "the next in turn";
  s.engine.RunSeconds(3);
  EXPECT_EQ(shown(), none);
}

// The back key on each of the service's screens closes it, as on a phone, where the game never
// sees that press: a behaviour standing in for the game reads none until the screen is gone.
class GameBackReader : public Behaviour {
 public:
  // GetKeyDown is true only in the frame of the press, so each press that reaches the game adds
  // exactly one. The back key arrives as Escape.
  void Update() override { presses += world().context().input.GetKeyDown(KeyCode::Escape); }
  int presses = 0;
};

TEST_F(DesktopPlayGamesTest, TheBackKeyClosesEachScreenAndNeverReachesTheGame) {
  // The answer is used by the chooser alone; the other two screens have no callback, so their
  // functions ignore it.
  struct Case {
    const char* screen;
    std::function<void(Launch&, std::optional<Sel>&)> open;
  };
  const Case cases[] = {
      {"gamesScreen", [](Launch& s, std::optional<Sel>&) { s.games->ShowAchievementsUI(); }},
      {"gamesScreen", [](Launch& s, std::optional<Sel>&) { s.games->ShowLeaderboardUI(); }},
      {"gamesChooser",
       [](Launch& s, std::optional<Sel>& answer) {
         s.games->ShowSelectSavedGameUI({"Select slot to load ", 2, false, false},
                                        [&s, &answer](Sel st, PlayGamesClient::SavedGame) {
                                          s.OnMain();
                                          answer = st;
                                        });
       }},
  };
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  // Made once and kept through all the cases, which is why each case compares with its own
  // starting count and not with zero.
  auto* game = s.ctx.world.CreateObject("game")->AddComponent<GameBackReader>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::optional<Sel> answer;
    c.open(s, answer);
    ASSERT_TRUE(s.FramesUntil([&] { return s.ctx.world.Find(c.screen) != nullptr; }));
    const int before = game->presses;
    // The press and its frame are over when this returns: in that same frame the screen must go
    // and the game's Update must read no key.
    s.Back();
    EXPECT_FALSE(s.ctx.world.Find(c.screen)) << "the back key closed it";
    EXPECT_EQ(game->presses, before) << "the game never saw that press";
    // The chooser's answer is delivered a frame after it closes, so it is checked only once this
    // frame has run.
    s.engine.Frame();
    if (std::string(c.screen) == "gamesChooser") {
      EXPECT_EQ(answer, Sel::Closed) << "the chooser reports that it was closed";
    }
    s.Back();
    EXPECT_EQ(game->presses, before + 1) << "with the screen gone the game reads the key again";
  }
}

// Stored games laid out as the backend keeps them, with known modification times.
void Store(const std::string& folder, const std::string& name, int64_t modified, const std::string& data) {
  // Writes the pair of files that make up one saved game, the data and its metadata. The tests
  // call it before Start(), so the games are already there when the backend comes up.
  CreateDirectories(folder + "/playgames/saved");
  WriteFileAtomic(folder + "/playgames/saved/" + name + ".bin", data);
  WriteFileAtomic(
      folder + "/playgames/saved/" + name + ".json",
      nlohmann::json{{"description", "desc " + name}, {"playedSeconds", 60}, {"modified", modified}}.dump());
}

// Three saved games, stored out of the order of their times: "older", "newest", "middle".
void StoreThreeGames(const std::string& folder) {
  // The writing order differs from the order of the times 100, 300 and 200, so a list sorted
  // newest first can only come from the stored times.
  Store(folder, "older", 100, "o");
  Store(folder, "newest", 300, "n");
  Store(folder, "middle", 200, "m");
}

// The status stays empty until the chooser answers, which lets a test check that it has not
// answered yet.
struct ChooserAnswer {
  std::optional<Sel> status;
  PlayGamesClient::SavedGame game;
};

// Returns once the chooser is on the screen, not when it is answered. The callback keeps a
// reference to answer, so that object has to live until the chooser has closed.
void AskChooser(Launch& s, PlayGamesClient::ChooserOptions o, ChooserAnswer& answer) {
  s.games->ShowSelectSavedGameUI(o, [&s, &answer](Sel st, PlayGamesClient::SavedGame g) {
    s.OnMain();
    answer.status = st;
    answer.game = g;
  });
  EXPECT_TRUE(s.FramesUntil([&] { return s.ctx.world.Find("gamesChooser") != nullptr; }));
}

TEST_F(DesktopPlayGamesTest, TheChooserListsTheNewestGamesAndAnswersThePick) {
  StoreThreeGames(folder.string());
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  ChooserAnswer answer;
  // Three games are stored and two may be listed: newest at 300 takes slot 0, middle at 200 takes
  // slot 1, and older at 100 is left out.
  AskChooser(s, {"Select slot to load ", 2, false, false}, answer);
  EXPECT_EQ(s.Texts("gamesChooser/title"), std::vector<std::string>{"Select slot to load"})
      << "the trailing space of the game's title takes no room, so the title sits centred";
  EXPECT_TRUE(s.HasText("gamesChooser_slot0", "desc newest"));
  EXPECT_TRUE(s.HasText("gamesChooser_slot1", "desc middle"));
  EXPECT_FALSE(s.ctx.world.Find("gamesChooser_slot2")) << "at most maxEntries";
  EXPECT_FALSE(s.ctx.world.Find("gamesChooser_delete0")) << "no delete unless allowed";
  EXPECT_FALSE(s.ctx.world.Find("gamesChooser_create")) << "no create unless allowed";

  s.ctx.world.DestroySceneObjects();
  s.engine.Frame();
  ASSERT_TRUE(s.ctx.world.Find("gamesChooser")) << "the chooser survives a scene change";
  // Slot 1 holds the second newest game, so the pick must come back as "middle".
  s.Click("gamesChooser_slot1");
  s.engine.Frame();
  ASSERT_TRUE(answer.status.has_value());
  EXPECT_EQ(*answer.status, Sel::Selected);
  EXPECT_EQ(answer.game.name, "middle");
  EXPECT_TRUE(answer.game.valid);
  EXPECT_FALSE(s.ctx.world.Find("gamesChooser")) << "destroyed when it closes";
}

TEST_F(DesktopPlayGamesTest, TheChooserDeletesAGameClosesAndCreatesWhenAllowed) {
  StoreThreeGames(folder.string());
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  ChooserAnswer answer;
  // Here deleting is allowed and creating is not; the last chooser of this test has it the other
  // way round.
  AskChooser(s, {"Select slot to save ", 2, false, true}, answer);
  ASSERT_TRUE(s.ctx.world.Find("gamesChooser_delete1"));
  s.Click("gamesChooser_delete0");
  // Deleting has no callback for the caller, so the test waits until the backend has no request
  // pending before it reads the list again.
  ASSERT_TRUE(s.FramesUntil([&] { return s.games->PendingCount() == 0; }));
  EXPECT_TRUE(s.HasText("gamesChooser_slot1", "desc older")) << "the next game moves up into the freed slot";
  EXPECT_TRUE(s.HasText("gamesChooser_slot0", "desc middle"));
  EXPECT_FALSE(FileExists(Path("saved/newest.bin")));
  EXPECT_FALSE(FileExists(Path("saved/newest.json")));
  EXPECT_TRUE(FileExists(Path("saved/middle.bin")));
  EXPECT_FALSE(answer.status.has_value()) << "deleting does not end the chooser";

  s.Click("gamesChooser_close");
  s.engine.Frame();
  ASSERT_TRUE(answer.status.has_value());
  EXPECT_EQ(*answer.status, Sel::Closed);
  EXPECT_FALSE(s.ctx.world.Find("gamesChooser"));

  // A separate answer for the second chooser, so the Closed status left by the first cannot be
  // taken for its result.
  ChooserAnswer created;
  AskChooser(s, {"Pick", 2, true, false}, created);
  s.Click("gamesChooser_create");
  s.engine.Frame();
  ASSERT_EQ(created.status, Sel::Selected);
  EXPECT_TRUE(created.game.valid);
  // The new entry's name is chosen by the chooser, so the test only asks that the backend accepts
  // it as a saved game's name.
  EXPECT_EQ(s.Open(created.game.name).first, S::Success) << "a created entry opens as a new game";
}

// A profile's text with these achievements and leaderboards.
std::string Profile(const std::string& achievements, const std::string& leaderboards = "{}") {
  // The id has the full form of g and 20 digits and the rest is well formed, so in a bad profile
  // built from this only the inserted part can be at fault.
  return R"({"playerId": "g12345678901234567890", "name": "Someone", "achievements": )" + achievements +
         R"(, "leaderboards": )" + leaderboards + "}";
}

TEST_F(DesktopPlayGamesTest, ADamagedProfileIsKeptAsideAndANewPlayerStarts) {
  // The first three are broken JSON, an id of the wrong type and an id that is too short. In the
  // others 3000000000 is above the largest 32-bit signed value 2147483647, progress 250 is above
  // 100, and 18446744073709551615 would turn into -1 as a signed 64-bit number.
  const std::string bad[] = {
      "{ not json",
      R"({"playerId": 7, "name": "x", "achievements": {}, "leaderboards": {}})",
      R"({"playerId": "g123", "name": "x", "achievements": {}, "leaderboards": {}})",
      // Numbers the fields cannot hold, which a plain conversion would wrap or let through.
      Profile(R"({"a": {"unlocked": false, "progress": 10, "steps": 3000000000}})"),
      Profile(R"({"a": {"unlocked": false, "progress": 10, "steps": -1}})"),
      Profile(R"({"a": {"unlocked": false, "progress": 250, "steps": 0}})"),
      Profile("{}", R"({"top": 18446744073709551615})"),
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    // The previous launch has to be gone before its folder is removed, or it would still be
    // running on the files being replaced.
    launch.reset();
    fs::remove_all(folder.path() / "playgames");
    CreateDirectories(Path(""));
    WriteFileAtomic(Path("profile.json"), text);
    Launch& s = Start();
    ASSERT_TRUE(s.SignIn());
    EXPECT_TRUE(s.LogHas("is damaged"));
    EXPECT_EQ(ReadTextFile(Path("profile.json.bad")).value_or(""), text) << "kept whole";
    const auto fresh = nlohmann::json::parse(ReadTextFile(Path("profile.json")).value_or("null"));
    EXPECT_EQ(fresh.value("playerId", ""), s.games->PlayerId());
    EXPECT_EQ(fresh.value("name", ""), "Desktop Player");
  }
}

// Files a player's folder can hold that cannot be read as they are.
void Sparse(const std::string& path, uintmax_t size) {  // takes no room on disk
  // One byte is written and the size then raised, so the rest reads as zeros without having been
  // stored.
  std::ofstream(path).put('x');
  fs::resize_file(path, size);
}
// Opening a FIFO to read blocks while nobody writes to it, so a backend that opened the file
// without looking at its kind would hang. A failed ASSERT ends only this helper, not the test that
// called it.
void Fifo(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }
// Every name KeepAside would move `path` to is taken (it tries 1000), so it cannot be moved.
void TakeEveryKeptName(const std::string& path) {
  // The first name has no number, then come .bad2 and so on up to .bad1000. The files are empty,
  // which lets a test see later that none was written over.
  for (int n = 1; n <= 1000; ++n) std::ofstream(path + ".bad" + (n == 1 ? std::string() : std::to_string(n)));
}
// A file's kind and size, to see it was left as it was.
std::string Shape(const std::string& path) {
  std::error_code ec;
  // The link itself is examined, not what it points to, and the error code keeps a missing file
  // from throwing. The FIFO is recognised before the size is read, because only a regular file has
  // one to report.
  const fs::file_status st = fs::symlink_status(path, ec);
  if (ec || !fs::exists(st)) return "missing";
  if (fs::is_fifo(st)) return "fifo";
  return "file of " + std::to_string(fs::file_size(path, ec));
}

// The shape is what must be found under the kept-aside name afterwards, proving that the file was
// moved and not rewritten or cut short.
struct UnreadableCase {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::string shape;  // of what was made
};
const uintmax_t kHuge = 65 * 1024 * 1024;  // larger than any file the game reads
// Trailing spaces are allowed after a JSON value, so the padded text still parses and only its
// size can be the reason for refusing it.
std::string Padded(std::string text, size_t size) {
  text.resize(size, ' ');
  return text;
}

TEST_F(DesktopPlayGamesTest, AProfileThatCannotBeReadIsKeptAsideNeverWrittenOver) {
  const std::string overCap = Padded(Profile("{}"), kPlayGamesProfileCap + 1);  // valid JSON, too large
  const UnreadableCase cases[] = {
      {"over its cap", [&](const std::string& p) { WriteFileAtomic(p, overCap); },
       "file of " + std::to_string(overCap.size())},
      {"over any file's cap", [](const std::string& p) { Sparse(p, kHuge); },
       "file of " + std::to_string(kHuge)},
      {"not a regular file", [](const std::string& p) { Fifo(p); }, "fifo"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    launch.reset();
    fs::remove_all(folder.path() / "playgames");
    CreateDirectories(Path(""));
    c.make(Path("profile.json"));
    Launch& s = Start();
    ASSERT_TRUE(s.SignIn()) << "a new player starts";
    // This is the id inside the oversized profile; having it would mean that the file was read
    // despite its size.
    EXPECT_NE(s.games->PlayerId(), "g12345678901234567890");
    EXPECT_EQ(s.LogCount("Play Games: the profile " + Path("profile.json") + " cannot be read"), 1);
    EXPECT_EQ(Shape(Path("profile.json.bad")), c.shape) << "kept aside as it was";
    const auto fresh = nlohmann::json::parse(ReadTextFile(Path("profile.json")).value_or("null"));
    EXPECT_EQ(fresh.value("playerId", ""), s.games->PlayerId());
  }
}

TEST_F(DesktopPlayGamesTest, AProfileThatCannotBeMovedIsLeftAsItIsAndTheGamePlaysSignedOut) {
  CreateDirectories(Path(""));
  // Together these leave no way out: the profile is too large to read, and every name it could be
  // moved to is taken.
  Sparse(Path("profile.json"), kHuge);
  TakeEveryKeptName(Path("profile.json"));
  Launch& s = Start();
  EXPECT_FALSE(s.SignIn());
  EXPECT_FALSE(s.SignIn()) << "the next sign-in of the run as well";
  EXPECT_FALSE(s.games->isAuthenticated());
  // Signed out, so the report is refused, and nothing tries to write a profile over the one that
  // was left.
  EXPECT_FALSE(s.Report([&](auto d) { s.games->ReportScore(5, kTopScore, d); }));
  EXPECT_EQ(s.LogCount("cannot be kept aside"), 1) << "said once";
  EXPECT_TRUE(s.LogHas("it is left as it is and the game plays signed out"));
  EXPECT_EQ(Shape(Path("profile.json")), "file of " + std::to_string(kHuge)) << "never written over";
  // Still empty, so the name that was taken was not reused for the profile either.
  EXPECT_EQ(Shape(Path("profile.json.bad")), "file of 0");
}

TEST_F(DesktopPlayGamesTest, ASavedGameFileThatCannotBeReadIsKeptAsideByTheNextCommit) {
  const std::string name = "ZandleSavedData";
  const std::string meta = R"({"description": "kept", "playedSeconds": 5, "modified": 100})";
  const std::string metaOverCap = Padded(meta, kSavedGameMetadataCap + 1);
  // Each case spoils one of the game's two files and leaves the other good, so readOk is true
  // whenever only the metadata is bad.
  struct Case {
    const char* name;
    const char* file;  // "json" (the metadata) or "bin" (the data)
    std::function<void(const std::string& path)> make;
    std::string shape;
    bool readOk;  // the data reads before the commit
  } cases[] = {
      {"metadata over its cap", "json", [&](const std::string& p) { WriteFileAtomic(p, metaOverCap); },
       "file of " + std::to_string(metaOverCap.size()), true},
      {"metadata not a regular file", "json", [](const std::string& p) { Fifo(p); }, "fifo", true},
      {"metadata with a time that would wrap", "json",
       [](const std::string& p) {
         // The time is the largest unsigned 64-bit number, which does not fit a signed one. The
         // text is 77 characters long, and the expected shape below counts on that, so the two
         // must change together.
         WriteFileAtomic(p,
                         R"({"description": "kept", "playedSeconds": 5, "modified": 18446744073709551615})");
       },
       "file of 77", true},
      {"data over its cap", "bin", [](const std::string& p) { Sparse(p, 60 * 1024 * 1024); },
       "file of " + std::to_string(60 * 1024 * 1024), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    launch.reset();
    fs::remove_all(folder.path() / "playgames");
    Store(folder.string(), name, 100, "old data");
    const std::string path = Path("saved/" + name + "." + c.file);
    // A valid pair was just stored, so the good file has to go first: mkfifo fails when the path
    // already exists.
    fs::remove(path);
    c.make(path);
    Launch& s = Start();
    ASSERT_TRUE(s.SignIn());
    // Unreadable metadata does not stop the game from opening; it only leaves the description
    // empty and the time at 0.
    auto [open, game] = s.Open(name);
    ASSERT_EQ(open, S::Success);
    if (std::string(c.file) == "json") {
      EXPECT_EQ(game.description, "") << "unreadable metadata reads as empty";
      EXPECT_EQ(game.modifiedUnixSeconds, 0);
      EXPECT_TRUE(s.LogHas("the saved game metadata " + path));
    }
    EXPECT_EQ(s.Read(game).first, c.readOk ? S::Success : S::InternalError);
    // The commit moves the unreadable file aside and then writes a new pair, so it succeeds even
    // where the read before it failed.
    EXPECT_EQ(s.Commit(game, "new", 7, {'n'}).first, S::Success);
    EXPECT_EQ(Shape(path + ".bad"), c.shape) << "kept aside as it was";
    EXPECT_EQ(s.Read(s.Open(name).second), (std::pair<S, std::vector<uint8_t>>{S::Success, {'n'}}));
    EXPECT_EQ(s.Open(name).second.description, "new");
  }
}

TEST_F(DesktopPlayGamesTest, ACommitThatCannotMoveAnUnreadableFileAsideWritesNothing) {
  const std::string name = "ZandleSavedData";
  Store(folder.string(), name, 100, "old data");
  fs::remove(Path("saved/" + name + ".json"));
  Fifo(Path("saved/" + name + ".json"));
  // With no free name for the unreadable metadata, the commit cannot make room for a new file.
  TakeEveryKeptName(Path("saved/" + name + ".json"));
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  auto [open, game] = s.Open(name);
  ASSERT_EQ(open, S::Success);
  // The refusal has to come before either file is touched. Had the data been written first, the
  // folder would hold new data beside the old metadata.
  EXPECT_EQ(s.Commit(game, "new", 7, {'n'}).first, S::InternalError);
  EXPECT_EQ(Shape(Path("saved/" + name + ".json")), "fifo") << "left as it was";
  EXPECT_EQ(ReadTextFile(Path("saved/" + name + ".bin")).value_or(""), "old data") << "and the data too";

  // Data a saved game could never give back is refused before anything is written.
  auto [fresh, other] = s.Open("another");
  ASSERT_EQ(fresh, S::Success);
  // One byte over the cap, so the limit itself is what refuses it.
  EXPECT_EQ(s.Commit(other, "big", 1, std::vector<uint8_t>(kSavedGameDataCap + 1, 'x')).first,
            S::InternalError);
  EXPECT_FALSE(FileExists(Path("saved/another.bin")));
}

TEST_F(DesktopPlayGamesTest, WhatInterruptedWritesLeftIsRemovedAtStart) {
  StoreThreeGames(folder.string());
  // What marks a leftover is the name of one of the backend's own files, then .tmp. and six
  // characters. One of them belongs to a saved game that does not exist, and it must go all the
  // same.
  const std::vector<std::string> left = {"profile.json.tmp.Ab12Cd", "saved/older.bin.tmp.x1Y2z3",
                                         "saved/middle.json.tmp.QQQQQQ", "saved/gone.bin.tmp.abcdef"};
  // These must stay: a temporary file of something the backend does not write, one whose ending
  // has eight characters instead of six, and a real saved game.
  const std::vector<std::string> others = {"saved/notes.txt.tmp.abcdef", "saved/older.bin.tmp.toolong1",
                                           "saved/older.bin"};
  for (const std::string& f : left) std::ofstream(Path(f)) << "partial";
  // Only the first two are created here; the third was stored with the three games and must not be
  // overwritten.
  for (const std::string& f : {others[0], others[1]}) std::ofstream(Path(f)) << "someone's";
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  for (const std::string& f : left) EXPECT_FALSE(fs::exists(Path(f))) << f;
  for (const std::string& f : others) EXPECT_TRUE(fs::exists(Path(f))) << f;
}

TEST_F(DesktopPlayGamesTest, TheProfilesPlayerNameReachesTheLogBoundedAndClean) {
  CreateDirectories(Path(""));
  WriteFileAtomic(Path("profile.json"),
                  R"({"playerId": "g12345678901234567890", "name": "\u001b]0;owned\u0007)" +
                      std::string(100000, 'n') + R"(", "achievements": {}, "leaderboards": {}})");
  Launch& s = Start();
  ASSERT_TRUE(s.SignIn());
  const std::vector<std::string> lines = s.LogLines("signed in as");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines[0].size(), 200u);
  EXPECT_EQ(lines[0].find_first_of("\x1b\x07"), std::string::npos);
  // The control characters must appear as printable text such as \x1B, inside quotes, with the
  // start of the long name still following them.
  EXPECT_NE(lines[0].find(R"("\x1B]0;owned\x07nnn)"), std::string::npos) << lines[0];
}

TEST_F(DesktopPlayGamesTest, FailuresFollowTheSettingAndChangeNothing) {
  struct Case {
    const char* fail;
    bool reportsFail;
    bool savedFail;
  };
  const Case cases[] = {
      {"none", false, false}, {"reports", true, false}, {"savedGames", false, true}, {"all", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    launch.reset();
    // An achievement left by an earlier case would look as if a failing report had been recorded,
    // so each case starts with an empty folder.
    fs::remove_all(folder.path() / "playgames");
    Launch& s = Start({{"games.fail", c.fail}});
    // None of the values of games.fail touches signing in, so every case gets past this point.
    ASSERT_TRUE(s.SignIn());
    EXPECT_EQ(s.Report([&](auto d) { s.games->ReportProgress(kJogger, 100, d); }), !c.reportsFail);
    EXPECT_EQ(s.Report([&](auto d) { s.games->ReportScore(5, kTopScore, d); }), !c.reportsFail);
    EXPECT_EQ(s.ctx.world.Find("gamesBanner") != nullptr, !c.reportsFail) << "only an unlock is announced";
    const auto profile = nlohmann::json::parse(ReadTextFile(Path("profile.json")).value_or("null"));
    EXPECT_EQ(profile["achievements"].contains(kJogger), !c.reportsFail);
    EXPECT_EQ(profile["leaderboards"].contains(kTopScore), !c.reportsFail);

    auto [open, game] = s.Open("ZandleSavedData");
    EXPECT_EQ(open, c.savedFail ? S::InternalError : S::Success);
    // Built by hand and marked valid, because in the failing cases Open gives no usable game and
    // the read and the commit have to be tried regardless.
    PlayGamesClient::SavedGame opened{"ZandleSavedData", "", 0, 0, true};
    EXPECT_EQ(s.Read(opened).first, c.savedFail ? S::InternalError : S::Success);
    EXPECT_EQ(s.Commit(opened, "d", 1, {'x'}).first, c.savedFail ? S::InternalError : S::Success);
    EXPECT_EQ(FileExists(Path("saved/ZandleSavedData.bin")), !c.savedFail);
    ChooserAnswer answer;
    s.games->ShowSelectSavedGameUI({"t", 2, false, false}, [&](Sel st, PlayGamesClient::SavedGame) {
      s.OnMain();
      answer.status = st;
    });
    // Waits for whichever comes first, an answer or the chooser on the screen. With saved games
    // failing it must be the answer, with an error and no chooser.
    ASSERT_TRUE(s.FramesUntil([&] { return answer.status || s.ctx.world.Find("gamesChooser"); }));
    EXPECT_EQ(answer.status.has_value(), c.savedFail);
    if (c.savedFail) {
      EXPECT_EQ(*answer.status, Sel::InternalError);
    }
    // Checked inside the loop because the next case destroys this launch and its count with it.
    EXPECT_EQ(s.offMain, 0);
  }
}

TEST_F(DesktopPlayGamesTest, RequestsFailClearlyWhenSignedOutOrGivenBadInput) {
  Launch& s = Start();
  // Not signed in yet: the request is still answered through its callback, with false, and does
  // not stay open.
  EXPECT_FALSE(s.Report([&](auto d) { s.games->ReportProgress(kJogger, 100, d); }));
  EXPECT_EQ(s.Open("ZandleSavedData").first, S::AuthenticationError);
  ChooserAnswer answer;
  s.games->ShowSelectSavedGameUI({"t", 2, false, false}, [&](Sel st, PlayGamesClient::SavedGame) {
    s.OnMain();
    answer.status = st;
  });
  ASSERT_TRUE(s.FramesUntil([&] { return answer.status.has_value(); }));
  EXPECT_EQ(*answer.status, Sel::AuthenticationError);

  ASSERT_TRUE(s.SignIn());
  // A name that contains a path must be refused for its form, before it is used to build a file
  // name.
  EXPECT_EQ(s.Open("../escape").first, S::BadInputError);
  EXPECT_TRUE(s.LogHas("a saved game's name is"));
  // The game is marked as not valid, as one that was never opened would be, so the commit is
  // refused as bad input even though the player is signed in.
  EXPECT_EQ(s.Commit(PlayGamesClient::SavedGame{"never-opened", "", 0, 0, false}, "d", 1, {'x'}).first,
            S::BadInputError);
  // Progress is a percentage, so 250 is out of range; the profile read below shows that it was
  // refused outright and not cut down to 100.
  EXPECT_FALSE(s.Report([&](auto d) { s.games->ReportProgress(kJogger, 250, d); }));
  EXPECT_FALSE(fs::exists(folder.path() / "escape.bin"));
  EXPECT_FALSE(FileExists(Path("saved/never-opened.bin")));
  const auto profile = nlohmann::json::parse(ReadTextFile(Path("profile.json")).value_or("null"));
  EXPECT_FALSE(profile["achievements"].contains(kJogger)) << "a refused report records nothing";
}

}  // namespace
}  // namespace rebound
