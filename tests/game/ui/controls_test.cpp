// Every control of every screen and popup, clicked through the frame loop by name as a script
// clicks it, and what that click must do. A control wired to nothing fails its row.
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/data/DataManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"
#include "support/PlayGamesDouble.h"

using game::GameManager;
using game::LoadingScreenManager;
using game::SocialManager;
using game::SoundManager;
using game::UIManager;

namespace {

using game::testing::GameTest;
using Mode = GameManager::ModeStates;

// Each row of a table names a control, a way to bring it on screen and a check of what its click
// did. The test starts a game per row, runs the preparation, clears the captured log, clicks by
// name and rejects a control that is absent or unbound before it runs the row's check. The checks
// read the interface, the player's data, the log, the trace and the device. A separate test
// collects the touch areas of the interface and demands a row for each name, so a new control
// cannot be left out.
class ControlTest;

struct ControlCase {
  const char* label;                         // the row's name; the control's name unless it has several rows
  const char* control;                       // as the dispatch knows it
  // May be null, for controls already on the title screen where a game starts; the test looks
  // before calling it.
  std::function<void(ControlTest&)> before;  // brings the control on screen
  // Called without a look, so each row must have one.
  std::function<void(ControlTest&)> check;   // what the click did
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.label; }

class ControlTest : public GameTest, public ::testing::WithParamInterface<ControlCase> {
 public:
  ControlTest() {
    // The device still lists the address in openedUrls, which is what Opened() reads.
    ctx.device.urlOpener = [](const std::string&) {};  // no browser from a test
  }
  // Public for the rows of the table.
  using GameTest::Click;
  using GameTest::Count;
  using GameTest::Frames;
  using GameTest::gm;
  using GameTest::LogHas;
  using GameTest::Seconds;
  using GameTest::StartRun;
  using GameTest::TraceHas;
  rebound::Context& context() { return ctx; }
  UIManager& ui() { return *UIManager::Instance(); }
  game::DataManager& data() { return *game::DataManager::Instance(); }
  // A popup counts as shown only if its parents are active too. A null object counts as hidden, so
  // a check for "not shown" also passes when the object does not exist.
  static bool Shown(const rebound::GameObject* go) { return go && go->activeInHierarchy(); }
  // Starts from the title screen and adds one to the count of games played, which the retry row
  // relies on.
  void ToScoreBoard() {
    StartRun();
    gm().GameOver();
    Frames(1);
  }
  // A player signed in to Play Games, through the client the game reads.
  void SignedIn() {
    auto games = std::make_unique<rebound::PlayGamesDouble>(ctx.mainThread);
    games->SetSignedIn(true);
    // Taken before the move, after which the local pointer is empty. The context owns the double,
    // so this pointer is good only as long as that client stays in place.
    playGames = games.get();
    ctx.services.playGames = std::move(games);
  }
  // Stays null in rows that do not call SignedIn().
  rebound::PlayGamesDouble* playGames = nullptr;
  // Compares the whole list, so a second address opened by the same click fails the row.
  bool Opened(const std::string& setting) {
    return context().device.openedUrls == std::vector<std::string>{context().settings.Get(setting)};
  }
};

// A null preparation means that the control is on the title screen. A control that behaves
// differently by screen or sign-in has several rows, told apart by the suffix of their labels.
const ControlCase kControls[] = {
    // The title screen.
    {"button_start", "button_start", nullptr,
     [](ControlTest& t) {
       EXPECT_EQ(t.gm().CurrentModeState, Mode::GamePlay);
       EXPECT_TRUE(ControlTest::Shown(t.ui().root_GamePlay()));
     }},
    {"button_soundMute_title", "button_soundMute", nullptr,
     [](ControlTest& t) {
       // The choice has to reach three places: the player's data, the sound manager and the icon,
       // which turns grey.
       EXPECT_TRUE(t.data().SoundMute);
       EXPECT_TRUE(SoundManager::Instance()->soundMute());
       EXPECT_EQ(t.ui().main_soundMute_icon()->color, (rebound::Color{0.5f, 0.5f, 0.5f, 1}));
     }},
    {"button_credits", "button_credits", nullptr,
     [](ControlTest& t) { EXPECT_TRUE(ControlTest::Shown(t.ui().popup_credits())); }},
    {"button_exit", "button_exit", nullptr,
     [](ControlTest& t) { EXPECT_TRUE(ControlTest::Shown(t.ui().popup_quit())); }},
    {"button_achievement_signedOut", "button_achievement", nullptr,
     [](ControlTest& t) {
       EXPECT_TRUE(t.TraceHas("\"event\":\"toast\",\"text\":\"Not Loggied In\""));
       // The toast alone would not show that the service's screen stayed closed.
       EXPECT_FALSE(t.LogHas("achievements screen"));
     }},
    {"button_achievement_signedIn", "button_achievement", [](ControlTest& t) { t.SignedIn(); },
     [](ControlTest& t) {
       EXPECT_TRUE(t.LogHas("achievements screen"));
       EXPECT_EQ(t.playGames->achievementsShown, 1);
       EXPECT_EQ(t.Count("toast"), 0);
     }},
    {"button_leaderboard_signedOut", "button_leaderboard", nullptr,
     [](ControlTest& t) {
       EXPECT_TRUE(t.TraceHas("\"event\":\"toast\",\"text\":\"Not Loggied In\""));
       EXPECT_FALSE(t.LogHas("leaderboard screen"));
     }},
    {"button_leaderboard_signedIn", "button_leaderboard", [](ControlTest& t) { t.SignedIn(); },
     [](ControlTest& t) {
       EXPECT_TRUE(t.LogHas("leaderboard screen"));
       EXPECT_EQ(t.playGames->leaderboardShown, 1);
       EXPECT_EQ(t.Count("toast"), 0);
     }},
    {"button_facebook", "button_facebook", nullptr,
     [](ControlTest& t) { EXPECT_TRUE(t.Opened("CommonData.FacebookUrl")); }},
    {"button_cloudSave", "button_cloudSave", nullptr,
     [](ControlTest& t) {
       EXPECT_TRUE(ControlTest::Shown(t.ui().popup_selection()));
       EXPECT_EQ(t.ui().label_popupSelection_desc()->text, "SAVE THE DATA?");
       // The first click only asks. The kind of question is kept with the popup, and the save
       // itself waits for button_selectionYes.
       EXPECT_EQ(t.gm().CurrentSelectionPopupType, GameManager::SelectionPopupType::CloudSave);
     }},
    // Nobody is signed in to the default client: its chooser answers with an error next frame.
    {"button_cloudLoad", "button_cloudLoad", nullptr,
     [](ControlTest& t) {
       t.Frames(2);
       // The two spaces are meant: the handler's prefix ends with one and the message begins with
       // one.
       EXPECT_TRUE(t.LogHas("ErrorCallback ::  OnSavedGameSelected Error :: AuthenticationError"));
       EXPECT_FALSE(LoadingScreenManager::Instance()->IsCovering());
     }},
    // The score board.
    {"button_retry", "button_retry",
     [](ControlTest& t) {
       t.gm()._currentScore = 7;  // stands in for the points of the run that ended
       t.ToScoreBoard();
     },
     [](ControlTest& t) {
       EXPECT_EQ(t.gm().CurrentModeState, Mode::GamePlay);
       EXPECT_EQ(t.gm()._currentScore, 0) << "a retry resets the run";
       // One game from ToScoreBoard() and one from the retry.
       EXPECT_EQ(t.data().TotalGamePlayCnt, 2);
     }},
    {"button_goMain", "button_goMain", [](ControlTest& t) { t.ToScoreBoard(); },
     [](ControlTest& t) {
       EXPECT_EQ(t.gm().CurrentModeState, Mode::Main);
       EXPECT_TRUE(ControlTest::Shown(t.ui().root_Main()));
     }},
    {"button_soundMute_scoreBoard", "button_soundMute", [](ControlTest& t) { t.ToScoreBoard(); },
     [](ControlTest& t) {
       EXPECT_TRUE(t.data().SoundMute);
       // The same control name is on the title screen and here. Checking the score board's own
       // icon shows that this screen was updated as well.
       EXPECT_EQ(t.ui().gameover_soundMute_icon()->color, (rebound::Color{0.5f, 0.5f, 0.5f, 1}));
     }},
    // The popups.
    {"cover_credits", "cover_credits", [](ControlTest& t) { t.Click("button_credits"); },
     [](ControlTest& t) { EXPECT_FALSE(ControlTest::Shown(t.ui().popup_credits())); }},
    {"button_continue", "button_continue", [](ControlTest& t) { t.Click("button_exit"); },
     [](ControlTest& t) {
       EXPECT_FALSE(ControlTest::Shown(t.ui().popup_quit()));
       EXPECT_FALSE(LoadingScreenManager::Instance()->IsCovering());
       // The quit row sees its request within the same 2.5 seconds, so a quit that was merely
       // delayed would show up here.
       t.Seconds(2.5);
       EXPECT_FALSE(t.context().device.quitRequested);
     }},
    {"button_quit", "button_quit", [](ControlTest& t) { t.Click("button_exit"); },
     [](ControlTest& t) {
       // Quitting is not immediate: the cover comes up first, and the request to the device
       // follows within the time waited below.
       EXPECT_TRUE(LoadingScreenManager::Instance()->IsCovering());
       t.Seconds(2.5);
       EXPECT_TRUE(t.context().device.quitRequested);
     }},
    {"button_alertConfirm", "button_alertConfirm",
     [](ControlTest& t) { t.ui().OnPopupAlert(true, "Network Connection Fail !"); },
     [](ControlTest& t) {
       EXPECT_FALSE(ControlTest::Shown(t.ui().popup_alert()));
       // Closing the alert also empties its text, so the message set by the preparation must be
       // gone.
       EXPECT_EQ(t.ui().label_popup_Alert_desc()->text, "");
     }},
    {"button_appRatingYes", "button_appRatingYes", [](ControlTest& t) { t.ui().OnPopupAppRating(true); },
     [](ControlTest& t) {
       EXPECT_TRUE(t.data().AppRatingComplete);
       EXPECT_TRUE(t.Opened("CommonData.AppDetialsUrl"));
       // Yes records the answer and opens the store page but does not close the popup, unlike No
       // in the next row.
       EXPECT_TRUE(ControlTest::Shown(t.ui().popup_appRating())) << "the question stays up";
     }},
    {"button_appRatingNo", "button_appRatingNo", [](ControlTest& t) { t.ui().OnPopupAppRating(true); },
     [](ControlTest& t) {
       EXPECT_FALSE(ControlTest::Shown(t.ui().popup_appRating()));
       EXPECT_FALSE(t.data().AppRatingComplete);
       EXPECT_TRUE(t.context().device.openedUrls.empty());
     }},
    {"button_selectionYes", "button_selectionYes", [](ControlTest& t) { t.Click("button_cloudSave"); },
     [](ControlTest& t) {
       EXPECT_FALSE(ControlTest::Shown(t.ui().popup_selection()));
       EXPECT_TRUE(t.LogHas("ErrorCallback ::  Not Logged in ")) << "the save was asked for, signed out";
     }},
    {"button_selectionNo", "button_selectionNo", [](ControlTest& t) { t.Click("button_cloudSave"); },
     [](ControlTest& t) {
       EXPECT_FALSE(ControlTest::Shown(t.ui().popup_selection()));
       EXPECT_FALSE(t.LogHas("ErrorCallback ::"));
       // No must not start a request at all, so there is no outcome in the trace, not even a
       // failed one.
       EXPECT_EQ(t.Count("cloud"), 0);
     }},
    // The other popups' backdrops keep taps from what lies under them and do nothing else.
    {"cover_quit", "cover_quit", [](ControlTest& t) { t.Click("button_exit"); },
     [](ControlTest& t) {
       EXPECT_TRUE(ControlTest::Shown(t.ui().popup_quit()));
       // The popup would also stay up if the click had been lost. The log line shows that it
       // reached the dispatch and fell through to the default branch.
       EXPECT_TRUE(t.LogHas(" >> UIManager - default :::: cover_quit"));
     }},
    {"cover_alert", "cover_alert", [](ControlTest& t) { t.ui().OnPopupAlert(true, "text"); },
     [](ControlTest& t) {
       EXPECT_TRUE(ControlTest::Shown(t.ui().popup_alert()));
       EXPECT_TRUE(t.LogHas(" >> UIManager - default :::: cover_alert"));
     }},
    {"cover_appRating", "cover_appRating", [](ControlTest& t) { t.ui().OnPopupAppRating(true); },
     [](ControlTest& t) {
       EXPECT_TRUE(ControlTest::Shown(t.ui().popup_appRating()));
       EXPECT_TRUE(t.LogHas(" >> UIManager - default :::: cover_appRating"));
     }},
    {"cover_selection", "cover_selection", [](ControlTest& t) { t.Click("button_cloudSave"); },
     [](ControlTest& t) {
       EXPECT_TRUE(ControlTest::Shown(t.ui().popup_selection()));
       EXPECT_TRUE(t.LogHas(" >> UIManager - default :::: cover_selection"));
     }},
};

TEST_P(ControlTest, AClickDoesWhatTheControlStandsFor) {
  const ControlCase& c = GetParam();
  if (c.before) c.before(*this);
  // Drops what the preparation logged, such as its own clicks, so the checks see only what this
  // click caused.
  ctx.log.ClearCaptured();
  const bool wasMuted = data().SoundMute;
  // The mute rows expect the flag to be set after one click, which holds only if it starts out
  // cleared.
  ASSERT_FALSE(wasMuted);
  Click(c.control);
  // Click() reports a failure only in the log. Without these two assertions, a row that expects
  // nothing to happen could pass on a click that never landed.
  ASSERT_FALSE(LogHas("no active control")) << c.control << " is not on screen";
  ASSERT_FALSE(LogHas("no click handler")) << c.control << " is not bound";
  c.check(*this);
}

// Labels name the tests and so must differ, which is why a control with several rows gets a
// suffix.
INSTANTIATE_TEST_SUITE_P(EveryControl, ControlTest, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                           return std::string(info.param.label);
                         });

// A control added to the interface gets a row above.
TEST(ControlTableTest, EveryTouchableControlOfTheInterfaceHasARow) {
  // A fixture can be created as a plain object only once TestBody() is defined. It stays empty
  // because the test needs just the started game, not another test run.
  struct Game : GameTest {
    void TestBody() override {}
    std::set<std::string> Controls() {
      std::vector<rebound::TouchArea*> areas;
      UIManager::Instance()->root_UI()->GetComponentsInChildren(areas, true);
      // A set, because one name may belong to several controls and a single row is enough for it.
      std::set<std::string> names;
      for (const rebound::TouchArea* a : areas) names.insert(a->gameObject()->name());
      return names;
    }
  } game;
  std::set<std::string> rows;
  // Collected by control, not by label, since labels may carry a suffix that the interface does
  // not know.
  for (const ControlCase& c : kControls) rows.insert(c.control);
  // Looks in one direction only. A row whose control has left the interface is caught by the click
  // in the table's own test.
  for (const std::string& name : game.Controls()) EXPECT_TRUE(rows.count(name)) << name;
}

}  // namespace
