// Achievements and the leaderboard at the end of a run, through a signed-in Play Games double:
// unlocks at 50, 100, 200, 400 and 800 best points, a report that fails is made again at the
// next game over, and the best score reaches the leaderboard.
#include <algorithm>

#include "game/data/DataManager.h"
#include "game/social/GPGSIds.h"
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

}  // namespace
}  // namespace game::testing
