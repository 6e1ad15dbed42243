// UIManager over the shipped templates: content, binding, dispatch by name, popups, labels, the
// mute icons, and the screens of each mode driven by the real game.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/Widgets.h"
#include "game/GameApp.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/data/DataManager.h"
#include "game/ui/UIManager.h"
#include "support/PresentationFixture.h"

using game::GameManager;
using game::SoundManager;
using game::UIManager;

namespace rebound::testing {
namespace {

// Tests UIManager at three levels. Direct calls check what it binds, shows and writes into labels;
// touches on objects that carry only a name check the dispatch; and clicks in a running game check
// that mode changes switch the screens. Tests that do not start the game get the manager through
// Ui(), which initialises it, because its roots and labels are read straight afterwards. A second
// fixture runs without the UI templates, and a third extends the first by starting the game on its
// main scene.
class UIManagerTest : public PresentationTest {
 protected:
  UIManager* Ui() {
    UIManager* ui = UIManager::Instance();
    // Initialize leaves an already built UI as it is, so Ui() does not reset popups or labels that
    // a test has changed.
    ui->Initialize();
    return ui;
  }
  // A stand-in for a tapped control: only its name matters to the dispatch.
  void Touch(const std::string& name) {
    GameObject* go = ctx.world.CreateObject(name);
    UIManager::Instance()->OnTouch(go);
    ctx.world.Destroy(go);
  }
  // Null counts as not shown. An object that was never bound therefore fails a check for true but
  // passes a check for false, which is why the binding test looks at the pointers themselves.
  static bool Shown(const GameObject* go) { return go && go->activeSelf(); }
};

TEST_F(UIManagerTest, EveryControlOfTheDispatchTableSitsOnItsScreen) {
  UIManager* ui = Ui();
  struct Case {
    const char* under;
    const char* control;
  };
  // Paths start below root_UI. The screen's name has to be part of them because button_soundMute
  // exists on both Main and GameOver, and each copy needs its own listener.
  const Case cases[] = {
      {"Main", "button_start"},
      {"Main", "Button_groups_01/button_soundMute"},
      {"Main", "Button_groups_01/button_credits"},
      {"Main", "Button_groups_01/button_exit"},
      {"Main", "Button_groups_01/button_achievement"},
      {"Main", "Button_groups_01/button_leaderboard"},
      {"Main", "Button_groups_01/button_cloudSave"},
      {"Main", "Button_groups_01/button_cloudLoad"},
      {"Main", "Button_groups_01/button_facebook"},
      {"GameOver", "Button_groups_02/button_retry"},
      {"GameOver", "Button_groups_02/button_goMain"},
      {"GameOver", "Button_groups_02/button_soundMute"},
      {"Popup_Credits", "cover_credits"},
      {"Popup_Quit", "button_continue"},
      {"Popup_Quit", "button_quit"},
      {"Popup_Alert", "button_alertConfirm"},
      {"Popup_AppRating", "button_appRatingYes"},
      {"Popup_AppRating", "button_appRatingNo"},
      {"Popup_Selection", "button_selectionYes"},
      {"Popup_Selection", "button_selectionNo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.under) + "/" + c.control);
    GameObject* go = ui->root_UI()->Find(std::string(c.under) + "/" + c.control);
    ASSERT_NE(go, nullptr);
    EXPECT_NE(go->GetComponent<TouchArea>(), nullptr);
    const ClickListener* l = go->GetComponent<ClickListener>();
    ASSERT_NE(l, nullptr);
    // A listener can be present with an empty std::function, in which case the control would take
    // the click and do nothing.
    EXPECT_TRUE(static_cast<bool>(l->onClick));
  }
  // Every look-up resolved to the right widget, and the in-play board is not bound.
  EXPECT_NE(ui->label_Info_topScore(), nullptr);
  EXPECT_NE(ui->label_GameOver_score(), nullptr);
  EXPECT_NE(ui->label_GamePlay_score(), nullptr);
  EXPECT_NE(ui->label_popup_Alert_desc(), nullptr);
  EXPECT_NE(ui->label_popupSelection_desc(), nullptr);
  EXPECT_NE(ui->main_soundMute_icon(), nullptr);
  EXPECT_NE(ui->gameover_soundMute_icon(), nullptr);
  std::vector<ClickListener*> boardListeners;
  // The true includes inactive children. The board is hidden at start-up, so without it the list
  // could come back empty even if listeners had been bound.
  ui->root_UI_PlayScoreBoard()->GetComponentsInChildren(boardListeners, true);
  EXPECT_TRUE(boardListeners.empty());
  EXPECT_EQ(ctx.log.ErrorCount(), 0u);
}

TEST_F(UIManagerTest, StartUpVisibilityAndASecondInitializeChangesNothing) {
  UIManager* ui = Ui();
  EXPECT_FALSE(Shown(ui->root_Info()));
  EXPECT_TRUE(Shown(ui->root_Main()));
  EXPECT_FALSE(Shown(ui->root_GamePlay()));
  EXPECT_FALSE(Shown(ui->root_GameOver()));
  EXPECT_FALSE(Shown(ui->root_UI_PlayScoreBoard()));
  for (GameObject* p : {ui->popup_credits(), ui->popup_quit(), ui->popup_alert(), ui->popup_appRating(),
                        ui->popup_selection()})
    EXPECT_FALSE(Shown(p));
  // Opening a popup leaves a mark: had the second Initialize rebuilt or reset the UI, the root
  // pointer would differ or the popup would be closed again.
  ui->OnPopupQuit(true);
  GameObject* root = ui->root_UI();
  ui->Initialize();
  EXPECT_EQ(ui->root_UI(), root);
  EXPECT_TRUE(Shown(ui->popup_quit()));
}

TEST_F(UIManagerTest, DispatchByNameIgnoresCloneSuffixAndIsCaseSensitive) {
  // One of the touches below opens a URL. The empty opener keeps the test from starting a browser,
  // while openedUrls still records the address. The data path points into the test's own folder,
  // so a save stays there too.
  ctx.device.urlOpener = [](const std::string&) {};
  game::DataManager::Instance()->GameInfoPath = (dataDir / "GameInfo.dat").string();
  UIManager* ui = Ui();
  struct Case {
    const char* name;
    // Opens the popup that a closing button is meant to close; null where the button is expected
    // to open one or to miss.
    std::function<void(UIManager*)> before;
    // A pointer to the getter, called after the touch to see what became of the popup.
    GameObject* (UIManager::*popup)() const;
    bool shownAfter;
  };
  // The doubled "(Clone)" shows that more than one suffix is removed. The last two rows are near
  // misses, a capital B and a trailing space, and must leave the credits hidden.
  const Case cases[] = {
      {"button_credits", nullptr, &UIManager::popup_credits, true},
      {"button_credits(Clone)", nullptr, &UIManager::popup_credits, true},
      {"cover_credits(Clone)(Clone)", [](UIManager* m) { m->OnPopupCredits(true); },
       &UIManager::popup_credits, false},
      {"button_continue", [](UIManager* m) { m->OnPopupQuit(true); }, &UIManager::popup_quit, false},
      {"button_appRatingNo", [](UIManager* m) { m->OnPopupAppRating(true); }, &UIManager::popup_appRating,
       false},
      {"button_selectionNo", [](UIManager* m) { m->OnPopupSelection(true, UIManager::kSelectionCloudSave); },
       &UIManager::popup_selection, false},
      {"button_alertConfirm", [](UIManager* m) { m->OnPopupAlert(true, "Network Connection Fail !"); },
       &UIManager::popup_alert, false},
      {"button_exit", nullptr, &UIManager::popup_quit, true},
      {"button_selectionYes", [](UIManager* m) { m->OnPopupSelection(true, UIManager::kSelectionCloudSave); },
       &UIManager::popup_selection, false},
      {"button_appRatingYes", [](UIManager* m) { m->OnPopupAppRating(true); }, &UIManager::popup_appRating,
       true},
      {"Button_credits", nullptr, &UIManager::popup_credits, false},
      {"button_credits ", nullptr, &UIManager::popup_credits, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the state this call sets and not from what the case before it left,
    // such as the credits opened by the first row.
    ui->SetUIActivity();
    if (c.before) c.before(ui);
    ctx.log.ClearCaptured();
    Touch(c.name);
    EXPECT_EQ(Shown((ui->*c.popup)()), c.shownAfter);
  }
  // The misses only logged, with "(Clone)" removed from the name.
  ctx.log.ClearCaptured();
  // Differs from button_start in case alone. A match that ignored case would start the game, so
  // the mode is checked below to be still Main.
  Touch("Button_Start(Clone)");
  ASSERT_EQ(ctx.log.Captured().size(), 1u);
  EXPECT_NE(ctx.log.Captured()[0].find(" >> UIManager - default :::: Button_Start"), std::string::npos);
  EXPECT_EQ(ctx.log.Captured()[0].find("(Clone)"), std::string::npos);
  EXPECT_TRUE(Shown(ui->root_Main()));
  EXPECT_EQ(GameManager::Instance()->CurrentModeState, GameManager::ModeStates::Main);
  // The rating answer was carried out as well as its popup closed.
  EXPECT_TRUE(game::DataManager::Instance()->AppRatingComplete);
  EXPECT_EQ(ctx.device.openedUrls.size(), 1u);
}

TEST_F(UIManagerTest, AlertSelectionAndScoreTexts) {
  UIManager* ui = Ui();
  ui->OnPopupAlert(true, "first");
  EXPECT_EQ(ui->label_popup_Alert_desc()->text, "first");
  Touch("button_alertConfirm");
  // Closing empties the label; it does not wait for the next alert to overwrite it.
  EXPECT_EQ(ui->label_popup_Alert_desc()->text, "");
  EXPECT_FALSE(Shown(ui->popup_alert()));
  ui->OnPopupAlert(true, "second");
  EXPECT_EQ(ui->label_popup_Alert_desc()->text, "second");
  EXPECT_TRUE(Shown(ui->popup_alert()));

  ui->OnPopupSelection(true, UIManager::kSelectionCloudSave);
  // Changed by hand so that the next call can be seen to write the text: without this, a call that
  // did nothing would pass as well.
  ui->label_popupSelection_desc()->text = "changed";
  ui->OnPopupSelection(true, UIManager::kSelectionCloudSave);  // already open: the text is set again
  EXPECT_EQ(ui->label_popupSelection_desc()->text, "SAVE THE DATA?");
  ui->label_popupSelection_desc()->text = "kept";
  ui->OnPopupSelection(false, UIManager::kSelectionCloudSave);
  // 0 is not a kind that has a text, so opening with it keeps what the label held. The close just
  // before it must not touch the label either.
  ui->OnPopupSelection(true, 0);
  EXPECT_EQ(ui->label_popupSelection_desc()->text, "kept");

  // Covers zero and one, four and seven digits: the labels hold bare digits, so 1000000 reads
  // "1000000" with no separators or padding.
  for (int score : {0, 7, 1234, 1000000}) {
    ui->SetPlayScore(score);
    ui->SetGameOverScore(score);
    EXPECT_EQ(ui->label_GamePlay_score()->text, std::to_string(score));
    EXPECT_EQ(ui->label_GameOver_score()->text, std::to_string(score));
  }
  // SetBestScore takes no argument and reads this field, so the field has to be set first.
  game::DataManager::Instance()->TopScore = 1234;
  ui->SetBestScore();
  EXPECT_EQ(ui->label_Info_topScore()->text, "1234");
}

TEST_F(UIManagerTest, MuteIconsFollowTheStoredSettingAndTheToggleSaves) {
  game::DataManager* data = game::DataManager::Instance();
  // Stored before Ui() runs, because Initialize colours the icons from this setting; muted means
  // grey.
  data->SoundMute = true;
  data->GameInfoPath = (dataDir / "GameInfo.dat").string();
  UIManager* ui = Ui();
  const Color grey{0.5f, 0.5f, 0.5f, 1}, white{1, 1, 1, 1};
  EXPECT_EQ(ui->main_soundMute_icon()->color, grey);
  EXPECT_EQ(ui->gameover_soundMute_icon()->color, grey);

  ASSERT_TRUE(ClickControl(ctx, "button_soundMute"));  // the title screen's, the one showing
  EXPECT_FALSE(data->SoundMute);
  // SoundManager keeps a flag of its own, which has to change together with the stored setting.
  EXPECT_FALSE(SoundManager::Instance()->soundMute());
  EXPECT_EQ(ui->main_soundMute_icon()->color, white);
  EXPECT_EQ(ui->gameover_soundMute_icon()->color, white);
  EXPECT_TRUE(std::filesystem::exists(dataDir / "GameInfo.dat"));

  // Both screens hold a control of this name, so the title screen is hidden first to let the click
  // reach the other copy.
  ui->OnUI_Main(false);
  ui->OnUI_GameOver(true);
  ASSERT_TRUE(ClickControl(ctx, "button_soundMute"));  // now the game-over screen's
  EXPECT_TRUE(data->SoundMute);
  EXPECT_EQ(ui->main_soundMute_icon()->color, grey);
  EXPECT_EQ(ui->gameover_soundMute_icon()->color, grey);
}

// Without the UI templates (a broken install) the manager reports each missing template once and
// every operation is harmless.
class UIManagerWithoutContentTest : public EngineTest {
 protected:
  UIManagerWithoutContentTest() { game::InstallGame(ctx); }
};

TEST_F(UIManagerWithoutContentTest, MissingTemplatesAreLoggedAndNothingBreaks) {
  UIManager* ui = UIManager::Instance();
  ui->Initialize();
  // The flag turns true although the templates are missing, so it does not tell a caller that
  // root_UI() is non-null.
  EXPECT_TRUE(ui->isInitialized);
  EXPECT_EQ(ui->root_UI(), nullptr);
  EXPECT_EQ(ui->root_UI_PlayScoreBoard(), nullptr);
  // One error for each of the three templates; the counts below show that none was reported twice.
  EXPECT_EQ(ctx.log.ErrorCount(), 3u);
  EXPECT_EQ(LogCount("UI/UI_Root"), 1);
  EXPECT_EQ(LogCount("UI/UI_PlayScoreBoard"), 1);
  EXPECT_EQ(LogCount("UI/UI_RunEvents"), 1);

  ui->SetUIActivity();
  // Showing and hiding are both tried, since each has to cope with roots, popups and labels that
  // are null.
  for (bool state : {true, false}) {
    ui->OnUI_Info(state);
    ui->OnUI_Main(state);
    ui->OnUI_GamePlay(state);
    ui->OnUI_GameOver(state);
    ui->OnPopupCredits(state);
    ui->OnPopupQuit(state);
    ui->OnPopupAppRating(state);
    ui->OnPopupAlert(state, "text");
    ui->OnPopupSelection(state, UIManager::kSelectionCloudSave);
  }
  ui->OnStageCallout(2);
  ui->OnScreenFlash({1, 1, 1, 0.5f});
  // Lets whatever the callout and the flash started run for two frames without a UI.
  Frames(2);
  ui->SetPlayScore(3);
  ui->SetGameOverScore(3);
  ui->SetBestScore();
  ui->ChangeSoundMute();  // no save path either: the failed save is logged, the setting kept
  EXPECT_TRUE(game::DataManager::Instance()->SoundMute);
  GameObject* go = ctx.world.CreateObject("button_credits");
  ui->OnTouch(go);
  ui->OnTouch(nullptr);
}

// The real game drives the screens through its mode changes.
class UIManagerGameTest : public UIManagerTest {
 protected:
  UIManagerGameTest() {
    game::DataManager::Instance()->Initialize();
    game::StartGame(ctx, game::FirstScene::Main);
    // Gives the main scene time to start and initialise the UI manager, which the test asserts
    // before using it.
    Frames(3);
  }
  // The score board has no argument of its own: it is a separate root but must show exactly when
  // the GamePlay screen does. Callers set a SCOPED_TRACE first, because a failure in here would
  // otherwise not say which mode was being checked.
  void ExpectScreens(bool info, bool main, bool play, bool over) {
    UIManager* ui = UIManager::Instance();
    EXPECT_EQ(Shown(ui->root_Info()), info);
    EXPECT_EQ(Shown(ui->root_Main()), main);
    EXPECT_EQ(Shown(ui->root_GamePlay()), play);
    EXPECT_EQ(Shown(ui->root_UI_PlayScoreBoard()), play);
    EXPECT_EQ(Shown(ui->root_GameOver()), over);
  }
};

TEST_F(UIManagerGameTest, ScreensFollowTheModes) {
  GameManager* gm = GameManager::Instance();
  ASSERT_TRUE(UIManager::Instance()->isInitialized);
  {
    SCOPED_TRACE("Main");
    ExpectScreens(false, true, false, false);
  }
  ASSERT_TRUE(ClickControl(ctx, "button_start"));
  Frames(2);
  ASSERT_EQ(gm->CurrentModeState, GameManager::ModeStates::GamePlay);
  {
    SCOPED_TRACE("GamePlay");
    ExpectScreens(true, false, true, false);
  }
  gm->GameOver();
  // At 60 frames a second this is 4 seconds, time for the game-over sequence to finish before the
  // mode is read.
  Frames(240);
  ASSERT_EQ(gm->CurrentModeState, GameManager::ModeStates::GameOver);
  {
    SCOPED_TRACE("GameOver");
    ExpectScreens(true, false, false, true);
  }
  // A copy's name with "(Clone)" still acts as the retry button.
  GameObject* retry = UIManager::Instance()->root_GameOver()->Find("Button_groups_02/button_retry");
  retry->SetName("button_retry(Clone)");
  ASSERT_TRUE(ClickControl(ctx, "button_retry(Clone)"));
  Frames(2);
  EXPECT_EQ(gm->CurrentModeState, GameManager::ModeStates::GamePlay);
  // Retry has left the game-over screen, the one that holds button_goMain, so a second round has
  // to end before that button can be clicked.
  gm->GameOver();
  Frames(240);
  ASSERT_TRUE(ClickControl(ctx, "button_goMain"));
  Frames(2);
  EXPECT_EQ(gm->CurrentModeState, GameManager::ModeStates::Main);
  {
    SCOPED_TRACE("Main again");
    ExpectScreens(false, true, false, false);
  }
}

}  // namespace
}  // namespace rebound::testing
