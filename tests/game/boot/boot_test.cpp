// The boot scene, driven by the frame loop on the game clock: the set-up, the sign-in for new and
// returning players and offline starts, the bounded wait for the ad configuration, the title
// jingle and the switch to "Main".
#include <algorithm>

#include "game/data/DataManager.h"
#include "support/GameFixture.h"
#include "support/NamedCase.h"
#include "support/PlayerFiles.h"

namespace game::testing {
namespace {

using rebound::Device;
using rebound::PlayGamesDouble;

struct Launch {
  bool loggedUser = false;        // signed in on this device before
  bool firstAdsDataLoad = false;  // the ad configuration was handled in an earlier run
  bool soundMute = false;
  Device::ReachabilityMode network = Device::ReachabilityMode::Online;
  bool holdSignIn = false;  // the test releases the Play Games answers itself
};

class BootTest : public GameTest {
 protected:
  explicit BootTest(Launch launch)
      : GameTest(
            7,
            [this, launch](const std::string& dir) {
              if (launch.loggedUser || launch.firstAdsDataLoad || launch.soundMute) {
                GameInfoData record;
                record.LoggedUser = launch.loggedUser;
                record.FirstAdsDataLoadComplete = launch.firstAdsDataLoad;
                record.SoundMute = launch.soundMute;
                record.AchievementsClearListString = ConvertListToString({0, 0, 0, 0, 0});
                WriteSave(dir, record);
              }
              ctx.device.reachabilityMode = launch.network;
              InstallPlayGamesDouble(ctx).hold = launch.holdSignIn;
              // The ad configuration never arrives by itself: the tests set its flag.
              InstallRemoteConfigDoubles(ctx);
            },
            FirstScene::Boot) {}

  PlayGamesDouble& games() { return static_cast<PlayGamesDouble&>(*ctx.services.playGames); }
  DataManager& data() { return *DataManager::Instance(); }

  double SwitchTime() const { return TimeOf(R"("event":"scene","name":"Main")"); }
  double DataLoadingTime() const { return TimeOf(R"("text":"DATA LOADING...")"); }
  std::vector<std::string> StatusLines() const {
    std::vector<std::string> texts;
    const std::string key = R"("event":"status","text":")";
    for (const std::string& line : rebound::testing::LinesWith(trace.str(), key)) {
      const size_t from = line.find(key) + key.size();
      texts.push_back(line.substr(from, line.find('"', from) - from));
    }
    return texts;
  }
  int Authentications() const {
    const auto& calls = const_cast<BootTest*>(this)->games().calls;
    return static_cast<int>(std::count(calls.begin(), calls.end(), "Authenticate"));
  }
  // Runs until the scene "Main" is on, at most `limit` seconds of game time.
  void UntilMain(double limit = 20) {
    RunUntil([&] { return ctx.activeScene() == "Main"; }, limit);
  }
  void UntilTime(double t) {
    while (ctx.time.time < t) Frames(1);
  }
};

class ReturningPlayer : public BootTest {
 protected:
  ReturningPlayer() : BootTest({.loggedUser = true, .firstAdsDataLoad = true}) {}
};

TEST_F(ReturningPlayer, SwitchesAboutSixSecondsAfterStartWithoutWaitingForTheSignIn) {
  EXPECT_EQ(ctx.activeScene(), kBootScene);
  const rebound::GameObject* ui = ctx.world.Find("UI_Login");
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->Find("Login/label_version")->GetComponent<rebound::Label>()->text,
            "Ver " + ctx.device.version);
  games().hold = true;  // the background sign-in never answers during the boot
  UntilMain();
  EXPECT_NEAR(SwitchTime(), 6.0, 0.1);
  EXPECT_EQ(Authentications(), 1);
  EXPECT_EQ(StatusLines(),
            (std::vector<std::string>{"SYSTEM INITIALIZE...", "LOGIN...", "LOGIN... Network Connected",
                                      "Logged User", "DATA LOADING..."}));
  EXPECT_TRUE(TraceHas(R"("event":"sound","clip":"title_01")")) << "the title jingle";
  EXPECT_LT(TimeOf(R"("clip":"title_01")"), SwitchTime() + 0.001);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::Main) << "the main scene's starter ran";

  games().Release();  // the background sign-in lands in CallbackSign
  Frames(1);
  EXPECT_TRUE(data().CurrentLogin);
  EXPECT_EQ(data().UserID, games().playerId);
}

// A returning player's sign-in runs in the background, heard by SocialManager::CallbackSign: a
// failure tells the player, marks the session signed out and signs the client out, so a half
// signed-in client is never left behind; a success marks the session signed in.
TEST_F(ReturningPlayer, ABackgroundSignInThatFailsToastsAndSignsOut) {
  games().signInSucceeds = false;
  UntilMain();
  ASSERT_EQ(ctx.activeScene(), "Main");
  EXPECT_EQ(games().calls, (std::vector<std::string>{"Configure", "Authenticate", "SignOut"}));
  EXPECT_EQ(TraceCount(R"("event":"toast","text":"Login Failed !")"), 1);
  EXPECT_TRUE(TraceHas(R"("event":"signin","ok":false)"));
  EXPECT_FALSE(data().CurrentLogin);
  EXPECT_TRUE(data().LoggedUser) << "kept from the save";
  EXPECT_FALSE(games().isAuthenticated());
}

// A first run: the ad configuration was never handled before, so the boot polls this run's flag.
class FirstRun : public BootTest {
 protected:
  FirstRun() : BootTest({}) {}
  // The flag arrives `after` seconds into the wait (never when negative); returns the switch's
  // time counted from "DATA LOADING...".
  double SwitchAfterConfig(double after) {
    while (DataLoadingTime() < 0) Frames(1);
    const double start = DataLoadingTime();
    if (after >= 0) {
      UntilTime(start + after);
      EXPECT_EQ(ctx.activeScene(), kBootScene) << "no switch before the configuration at " << after;
      data().IsAdsDataLoadComplete = true;
    }
    UntilMain();
    return SwitchTime() - start;
  }
};

TEST_F(FirstRun, ConfigurationAfterThreeSecondsKeepsTheScreenFiveSeconds) {
  EXPECT_NEAR(SwitchAfterConfig(3.0), 5.0, 0.05);
}

TEST_F(FirstRun, ConfigurationAfterSevenSecondsSwitchesAtOnce) {
  EXPECT_NEAR(SwitchAfterConfig(7.0), 7.0, 0.05);
}

TEST_F(FirstRun, ConfigurationThatNeverArrivesIsGivenUpAfterTenSeconds) {
  EXPECT_NEAR(SwitchAfterConfig(-1), 10.0, 0.05);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::Main);
}

TEST_F(FirstRun, ANewUsersSignInSucceedsBeforeTheBootGoesOn) {
  SwitchAfterConfig(3.0);
  EXPECT_EQ(StatusLines(),
            (std::vector<std::string>{"SYSTEM INITIALIZE...", "LOGIN...", "LOGIN... Network Connected",
                                      "New User", "Login Success !", "LoggedUser !", "CurrentLogin !",
                                      "SocialManager.Instance.GetID() !  " + games().playerId, "GetID !",
                                      "DATA LOADING..."}));
  EXPECT_TRUE(data().LoggedUser);
  EXPECT_TRUE(data().CurrentLogin);
  EXPECT_EQ(data().UserID, games().playerId);
  EXPECT_TRUE(TraceHas(R"("event":"signin","ok":true)"));
  EXPECT_EQ(Count("toast"), 0);
  EXPECT_EQ(Authentications(), 1);
}

// A new user's sign-in fails or is cancelled (the client reports both as a failure): a toast,
// sign-out and one background retry, and the boot goes on.
struct FailedSignIn {
  const char* name;
  bool retrySucceeds;
  int loginFailedToasts;
};

class NewUserSignInFails : public BootTest, public ::testing::WithParamInterface<FailedSignIn> {
 protected:
  NewUserSignInFails() : BootTest({.holdSignIn = true}) {}
};

TEST_P(NewUserSignInFails, ToastsAndSignsOutOnceThenRetriesOnceInTheBackgroundAndBootsOn) {
  const FailedSignIn& c = GetParam();
  games().signInSucceeds = false;
  while (Authentications() == 0) Frames(1);
  Seconds(2);
  EXPECT_LT(DataLoadingTime(), 0) << "a new user's boot waits for the sign-in result";
  // The first answer (a failure) is decided; the retry's is decided when it is asked.
  games().signInSucceeds = c.retrySucceeds;
  games().hold = false;
  games().Release();
  UntilMain();
  EXPECT_EQ(ctx.activeScene(), "Main");
  EXPECT_EQ(Authentications(), 2);
  // The first answer goes to the boot's own handler alone: one sign-out before the retry. The
  // retry has no handler, so the background one hears it, and a failure signs out once more.
  // Both handlers hearing the first answer would sign out and toast twice for it.
  const std::vector<std::string> expected =
      c.retrySucceeds
          ? std::vector<std::string>{"Configure", "Authenticate", "SignOut", "Authenticate"}
          : std::vector<std::string>{"Configure", "Authenticate", "SignOut", "Authenticate", "SignOut"};
  EXPECT_EQ(games().calls, expected);
  const std::vector<std::string> lines = StatusLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Login Failed !"), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Login Success !"), 0);
  EXPECT_EQ(TraceCount(R"("event":"toast","text":"Login Failed !")"), c.loginFailedToasts);
  EXPECT_EQ(data().CurrentLogin, c.retrySucceeds);
  EXPECT_EQ(data().LoggedUser, c.retrySucceeds);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, NewUserSignInFails,
                         ::testing::Values(FailedSignIn{"FailsThenTheRetrySucceeds", true, 1},
                                           FailedSignIn{"CancelledAndTheRetryFailsToo", false, 2}),
                         rebound::testing::CaseName());

class OfflineStart : public BootTest {
 protected:
  OfflineStart()
      : BootTest(
            {.loggedUser = true, .firstAdsDataLoad = true, .network = Device::ReachabilityMode::Offline}) {}
};

TEST_F(OfflineStart, NoSignInAStatusLineAndAToastThenTheGameStartsSignedOut) {
  UntilMain();
  EXPECT_EQ(ctx.activeScene(), "Main");
  EXPECT_EQ(Authentications(), 0);
  EXPECT_EQ(StatusLines(), (std::vector<std::string>{"SYSTEM INITIALIZE...", "LOGIN...",
                                                     "Network Connection Fail !", "DATA LOADING..."}));
  EXPECT_TRUE(TraceHas(R"("event":"toast","text":"Network Connection Fail !")"));
  EXPECT_NEAR(SwitchTime(), 6.0, 0.1);
  EXPECT_TRUE(data().LoggedUser) << "kept from the save";
  EXPECT_FALSE(data().CurrentLogin);
}

class MutedStart : public BootTest {
 protected:
  MutedStart() : BootTest({.loggedUser = true, .firstAdsDataLoad = true, .soundMute = true}) {}
};

TEST_F(MutedStart, SwitchesWithoutTheTitleJingle) {
  UntilMain();
  EXPECT_EQ(ctx.activeScene(), "Main");
  EXPECT_FALSE(TraceHas(R"("clip":"title_01")"));
}

}  // namespace
}  // namespace game::testing
