// The quit sequence behind the loading cover: while it runs, nothing under the cover can be
// reached, a second quit starts nothing, and the app quits once, two seconds after the first.
#include "engine/ui/Widgets.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"

using game::GameManager;
using game::LoadingScreenManager;
using game::UIManager;

namespace {

using game::testing::GameTest;
using Mode = GameManager::ModeStates;

// Quits through the popup and checks that the loading cover shields the screen until the app asks
// to close. The tests take widget centres from RectOf, ask HitTest which object a tap there would
// reach, and use InCover to tell the cover's objects from those beneath it. Results are read from
// trace counts, the game mode and the device's quit flag, so a button that reacted under the cover
// would show up as a mode change or an extra save.
class QuitTest : public GameTest {
 protected:
  static rebound::Vec2 Centre(const rebound::GameObject* go) {
    const rebound::UiRect r = rebound::RectOf(go);
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  // Whether `go` lies in the loading cover's tree.
  static bool InCover(const rebound::GameObject* go) {
    // Climbs from the hit object towards the root, so a child of the cover counts as covered. A
    // null hit gives false, which makes a tap that lands on nothing fail the check as well.
    const rebound::GameObject* cover = LoadingScreenManager::Instance()->_ui_loading_Root.Get();
    for (; go; go = go->parent())
      if (go == cover) return true;
    return false;
  }
};

TEST_F(QuitTest, TheCoverIsBuiltHiddenAtStartUp) {
  LoadingScreenManager* loading = LoadingScreenManager::Instance();
  ASSERT_TRUE(loading->isInitialized);
  ASSERT_NE(loading->_ui_loading_Root.Get(), nullptr);
  EXPECT_FALSE(loading->IsCovering());
  EXPECT_EQ(Count("cover"), 0);
  Click("button_start");
  EXPECT_EQ(gm().CurrentModeState, Mode::GamePlay) << "nothing is covered";
}

TEST_F(QuitTest, WhileTheQuitRunsTheCoverTakesEveryTapAndASecondQuitStartsNothing) {
  UIManager* ui = UIManager::Instance();
  LoadingScreenManager* loading = LoadingScreenManager::Instance();
  rebound::GameObject* start = ui->root_Main()->Find("button_start");
  rebound::GameObject* quit = ui->popup_quit()->Find("button_quit");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(quit, nullptr);
  ASSERT_EQ(rebound::HitTest(ctx, Centre(start)), start);

  Click("button_exit");
  ASSERT_TRUE(ui->popup_quit()->activeSelf());
  const rebound::Vec2 quitAt = Centre(quit);
  ASSERT_EQ(rebound::HitTest(ctx, quitAt), quit);
  // Counted after the popup is open, so the one extra save belongs to the quit itself.
  const int saves = Count("save");
  TapAt(quitAt);  // the player's finger on QUIT
  ASSERT_TRUE(loading->IsCovering());
  EXPECT_TRUE(TraceHas("\"event\":\"cover\",\"on\":true"));
  EXPECT_EQ(Count("save"), saves + 1) << "the quit sequence saves first";

  // Over the two seconds: the finger on START and on QUIT, scripted clicks on both, plain taps.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(InCover(rebound::HitTest(ctx, Centre(start)))) << "the cover is on top of START";
    EXPECT_TRUE(InCover(rebound::HitTest(ctx, quitAt)));
    TapAt(Centre(start));
    Click("button_start");
    TapAt(quitAt);
    Click("button_quit");
    Tap();
    // Five waits of 0.25 s add up to 1.25 s, short of the two seconds; the further 1.0 s after the
    // loop brings the waits to 2.25 s and past the quit.
    Seconds(0.25);
    ASSERT_FALSE(ctx.device.quitRequested);
  }
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
  EXPECT_FALSE(TraceHas("\"to\":\"GamePlay\"")) << "no run started";
  EXPECT_EQ(Count("save"), saves + 1) << "no second quit sequence";

  Seconds(1.0);
  EXPECT_TRUE(ctx.device.quitRequested);
  EXPECT_EQ(Count("save"), saves + 1);
  EXPECT_TRUE(loading->IsCovering()) << "up until the app is gone";
}

TEST_F(QuitTest, OneHideUndoesAnyNumberOfShows) {
  LoadingScreenManager* loading = LoadingScreenManager::Instance();
  // Shows are not counted: the second and third find the cover already up and add no trace event,
  // so one show and one hide make the two events expected below.
  for (int i = 0; i < 3; ++i) loading->OnLoadingScreenCover(true);
  EXPECT_TRUE(loading->IsCovering());
  Click("button_start");
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
  loading->OnLoadingScreenCover(false);
  EXPECT_FALSE(loading->IsCovering());
  EXPECT_EQ(Count("cover"), 2) << "shown once, hidden once";
  Click("button_start");
  EXPECT_EQ(gm().CurrentModeState, Mode::GamePlay);
}

}  // namespace
