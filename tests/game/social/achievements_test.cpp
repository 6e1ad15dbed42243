// Achievements and the leaderboard at the end of a run, through a signed-in Play Games double:
// unlocks at 50, 100, 200, 400 and 800 best points, a report that fails is made again at the
// next game over, and the best score reaches the leaderboard.
#include "game/data/Achievements.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/services/desktop/DesktopPlayGames.h"
#include "game/data/DataManager.h"
#include "game/social/GPGSIds.h"
#include "game/social/SocialManager.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"
#include "support/PlayerFiles.h"

namespace game::testing {
namespace {

using rebound::PlayGamesDouble;

class AchievementsTest : public GameTest {
 protected:
  AchievementsTest()
      : GameTest(5, [this](const std::string&) { InstallPlayGamesDouble(ctx).SetSignedIn(true); }) {}

  PlayGamesDouble& games() { return static_cast<PlayGamesDouble&>(*ctx.services.playGames); }
  DataManager& data() { return *DataManager::Instance(); }

  // A run from the title screen or the score board that ends with `score` points.
  void RunEndingWith(int score) {
    Click(gm().CurrentModeState == GameManager::ModeStates::GameOver ? "button_retry" : "button_start");
    ASSERT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay);
    gm()._currentScore = score;  // stands in for the points of the run
    games().calls.clear();
    gm().GameOver();
    Frames(2);  // the reports' answers arrive on the next frame
  }
  std::vector<std::string> Reported() const {
    std::vector<std::string> ids;
    for (const std::string& call : const_cast<AchievementsTest*>(this)->games().calls)
      if (call.rfind("ReportProgress ", 0) == 0) ids.push_back(call.substr(15));
    return ids;
  }
  static std::string Unlock(const std::string& id) { return id + " 100"; }
};

TEST_F(AchievementsTest, UnlocksAtEachThresholdOnceAndRetriesAFailedReportAtTheNextGameOver) {
  const GPGSIds& ids = GPGSIds::Instance();
  ASSERT_FALSE(ids.achievement_jogger.empty());

  RunEndingWith(49);
  EXPECT_TRUE(Reported().empty());
  EXPECT_EQ(data().AchievementsClearList, (std::vector<int32_t>{0, 0, 0, 0, 0}));

  RunEndingWith(120);
  EXPECT_EQ(Reported(),
            (std::vector<std::string>{Unlock(ids.achievement_jogger), Unlock(ids.achievement_sprinter)}));
  EXPECT_EQ(data().AchievementsClearList, (std::vector<int32_t>{1, 1, 0, 0, 0}));
  EXPECT_TRUE(TraceHas(R"("event":"achievement","id":")" + ids.achievement_sprinter + "\""));

  games().reportsSucceed = false;  // the service fails the next report
  RunEndingWith(250);
  EXPECT_EQ(Reported(), (std::vector<std::string>{Unlock(ids.achievement_runner)}));
  EXPECT_EQ(data().AchievementsClearList, (std::vector<int32_t>{1, 1, 0, 0, 0}))
      << "not cleared: not reported";
  EXPECT_FALSE(TraceHas(ids.achievement_runner));

  games().reportsSucceed = true;
  RunEndingWith(3);  // a poor run: the best score of 250 still holds the unlock
  EXPECT_EQ(Reported(), (std::vector<std::string>{Unlock(ids.achievement_runner)}));
  EXPECT_EQ(data().AchievementsClearList, (std::vector<int32_t>{1, 1, 1, 0, 0}));

  RunEndingWith(400);
  EXPECT_EQ(Reported(), (std::vector<std::string>{Unlock(ids.achievement_marathoner)}));
  RunEndingWith(800);
  EXPECT_EQ(Reported(), (std::vector<std::string>{Unlock(ids.achievement_iron_man)}));
  EXPECT_EQ(data().AchievementsClearList, (std::vector<int32_t>{1, 1, 1, 1, 1}));

  RunEndingWith(900);
  EXPECT_TRUE(Reported().empty()) << "every achievement is cleared";
  EXPECT_EQ(ConvertStringToList(ReadSave(ctx.dataFolder).AchievementsClearListString),
            (std::vector<int32_t>{1, 1, 1, 1, 1}))
      << "the flags reach the save file";
}

TEST_F(AchievementsTest, TheBestScoreIsPostedToTheLeaderboardAtEveryGameOver) {
  const std::string board = GPGSIds::Instance().leaderboard_top_score;
  RunEndingWith(30);
  RunEndingWith(12);
  const auto& calls = games().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "ReportScore " + board + " 30"), calls.end())
      << "the best, not the run's 12";
  EXPECT_TRUE(TraceHas(R"("event":"leaderboard","score":30)"));
}

// The score board saves before its reports answer: the flags their successes set reach the file
// by one save of their own once the last has answered, and a score board whose reports set no
// flag saves only once.
TEST_F(AchievementsTest, TheClearFlagsReachTheFileOnceTheScoreBoardsReportsHaveAnswered) {
  struct Step {
    int score;
    bool reportsSucceed;
    std::vector<int32_t> flagsInFile;
    int saves;
  };
  const Step steps[] = {
      {120, true, {1, 1, 0, 0, 0}, 2},   // the score board's save, then the flags' save
      {30, true, {1, 1, 0, 0, 0}, 1},    // the best score has nothing more to report
      {250, false, {1, 1, 0, 0, 0}, 1},  // the report failed: no flag changed
      {260, true, {1, 1, 1, 0, 0}, 2},   // reported again, and this time kept
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.score);
    Click(gm().CurrentModeState == GameManager::ModeStates::GameOver ? "button_retry" : "button_start");
    ASSERT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay);
    games().reportsSucceed = step.reportsSucceed;
    const int saves = Count("save");
    gm()._currentScore = step.score;
    gm().GameOver();
    Frames(3);
    EXPECT_EQ(ConvertStringToList(ReadSave(ctx.dataFolder).AchievementsClearListString), step.flagsInFile)
        << "what the next launch reads";
    EXPECT_EQ(Count("save") - saves, step.saves);
  }
}

// The line is written once the service has answered the post, with the answer.
TEST_F(AchievementsTest, TheLeaderboardLineWaitsForThePostsOutcomeAndCarriesIt) {
  games().hold = true;
  RunEndingWith(30);
  EXPECT_EQ(Count("leaderboard"), 0) << "posted, not answered yet";
  games().Release();
  Frames(1);
  EXPECT_EQ(Count("leaderboard"), 1);
  EXPECT_TRUE(TraceHas(R"("event":"leaderboard","score":30,"ok":true)"));

  games().hold = false;
  games().reportsSucceed = false;
  RunEndingWith(12);
  EXPECT_EQ(Count("leaderboard"), 2);
  EXPECT_TRUE(TraceHas(R"("event":"leaderboard","score":30,"ok":false)")) << "a failed post says so";
}

TEST_F(AchievementsTest, SignedOutNothingIsReportedAndTheButtonsToast) {
  games().SetSignedIn(false);
  RunEndingWith(500);
  EXPECT_TRUE(games().calls.empty());
  EXPECT_EQ(data().AchievementsClearList, (std::vector<int32_t>{0, 0, 0, 0, 0}));
  Click("button_goMain");
  Click("button_achievement");
  Click("button_leaderboard");
  EXPECT_EQ(Count("toast"), 2);
  EXPECT_TRUE(TraceHas(R"("event":"toast","text":"Not Loggied In")"));
  EXPECT_EQ(games().achievementsShown + games().leaderboardShown, 0);
}

// The desktop backend given the game's project as the app gives it: what the game unlocks by its
// table is what the service's screen lists under the table's names.
class DesktopAchievementsTest : public GameTest {
 protected:
  DesktopAchievementsTest()
      : GameTest(5, [this](const std::string&) {
          ctx.services.playGames =
              std::make_unique<rebound::DesktopPlayGames>(ctx, PlayGamesProject(GPGSIds(ctx.settings)));
        }) {}
  template <class F>
  bool FramesUntil(F&& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    return done();
  }
  // The state column of the achievements screen's row named `name`, or "" without such a row.
  std::string ScreenState(const std::string& name) {
    for (int i = 0; rebound::GameObject* row = ctx.world.Find("gamesScreen/row" + std::to_string(i)); ++i)
      if (row->Find("name")->GetComponent<rebound::Label>()->text == name)
        return row->Find("state")->GetComponent<rebound::Label>()->text;
    return "";
  }
};

TEST_F(DesktopAchievementsTest, TheServiceScreenListsTheUnlocksOfTheGamesTableByItsNames) {
  std::optional<bool> signedIn;
  SocialManager::Instance().SignIn([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(FramesUntil([&] { return signedIn.has_value(); }));
  ASSERT_TRUE(*signedIn);

  Click("button_start");
  ASSERT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay);
  gm()._currentScore = 120;  // past Jogger's 50 and Sprinter's 100, short of Runner's 200
  gm().GameOver();
  DataManager& data = *DataManager::Instance();
  ASSERT_TRUE(FramesUntil([&] { return data.AchievementsClearList[1] == 1; })) << "the reports answered";

  Click("button_goMain");
  Click("button_achievement");
  ASSERT_TRUE(FramesUntil([&] { return ctx.world.Find("gamesScreen") != nullptr; }));
  for (const AchievementRow& a : kAchievements)
    EXPECT_EQ(ScreenState(a.name), a.threshold <= 120 ? "Unlocked" : "Locked") << a.name;
  EXPECT_EQ(ScreenState("Not in the catalogue"), "") << "every report named an achievement of the project";
}

// The back key on the service's screens closes them, as on a phone: the title under them never
// sees that press, so no quit question waits behind a screen for it to close.
TEST_F(DesktopAchievementsTest, TheBackKeyClosesTheServicesScreensAndTheTitleNeverSeesIt) {
  std::optional<bool> signedIn;
  SocialManager::Instance().SignIn([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(FramesUntil([&] { return signedIn.has_value(); }));
  ASSERT_TRUE(*signedIn);
  auto quitAsked = [] {
    const rebound::GameObject* popup = UIManager::Instance()->popup_quit();
    return popup && popup->activeSelf();
  };
  const std::pair<const char*, const char*> screens[] = {{"button_achievement", "gamesScreen"},
                                                         {"button_leaderboard", "gamesScreen"},
                                                         {"button_cloudLoad", "gamesChooser"}};
  for (const auto& [button, screen] : screens) {
    SCOPED_TRACE(button);
    Click(button);
    ASSERT_TRUE(FramesUntil([&, screen = screen] { return ctx.world.Find(screen) != nullptr; }));
    Back();
    EXPECT_FALSE(ctx.world.Find(screen)) << "the back key closed the screen";
    EXPECT_FALSE(quitAsked()) << "the title under it never saw the key";
    Frames(30);
    EXPECT_FALSE(quitAsked());
    EXPECT_EQ(Count("cover"), 0) << "a closed chooser loads nothing";
    EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::Main);
  }
  Back();
  EXPECT_TRUE(quitAsked()) << "with no screen over it, the title asks whether to quit";
}

}  // namespace
}  // namespace game::testing
