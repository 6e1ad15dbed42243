// The run's events felt, driven through the real game's frames: a stage level rising, the shield
// giving way and the character's end each sound a clip of their own and show a short effect; the
// stage is called out on the field for about a second.
#include "engine/physics/Physics.h"
#include "game/audio/SoundManager.h"
#include "game/gameplay/EffectBurst.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"

using game::GameManager;
using game::UIManager;

namespace {

using game::testing::GameTest;
using rebound::GameObject;
using Mode = GameManager::ModeStates;

// The tests let the game run by itself and judge it by three things: the trace for sounds and
// their times, the children of Root_Player for effects, and the UI's objects for the callout and
// the flash.
class RunEventsTest : public GameTest {
 protected:
  UIManager& ui() { return *UIManager::Instance(); }
  int Sounds(const std::string& clip) const { return TraceCount("\"clip\":\"" + clip + "\""); }
  // Drops a pooled copy of `tpl` onto the character, where physics makes them touch next step.
  GameObject* DropOnCharacter(const rebound::Template* tpl) {
    return ctx.pools.Spawn(tpl, gm().Root_Enemy.Get(), gm()._objectPlayer->position(), {0, 0, 0});
  }
  // The effect of `tpl` that is out, or null.
  GameObject* EffectOut(const rebound::Template* tpl) {
    // Effects are matched by the name a spawned copy gets, the template's name plus "(Clone)".
    // Copies that are not active are passed over, since a finished effect may still hang there.
    for (size_t i = 0; i < gm().Root_Player->childCount(); ++i)
      if (GameObject* c = gm().Root_Player->GetChild(i);
          c->activeSelf() && c->name() == tpl->root.name + "(Clone)")
        return c;
    return nullptr;
  }
  bool FlashShowing() { return ui().screenFlash()->gameObject()->activeInHierarchy(); }
};

TEST_F(RunEventsTest, AStageLevelRisingSoundsFlashesAndIsCalledOutForAboutASecond) {
  StartRun();
  pc()->_onPowerAttack = true;  // no obstacle ends this run
  // The level rises at 20 points. Starting at 18 gives one point that must stay silent (19) and
  // then the one that counts (20).
  gm()._currentScore = 18;      // two walls from stage level 1
  RunUntil([&] { return gm()._currentScore == 19; });
  Frames(1);
  EXPECT_EQ(Sounds("stage_up"), 0) << "a point that leaves the level as it was";
  EXPECT_FALSE(ui().stageCallout()->activeInHierarchy());

  RunUntil([&] { return gm()._currentScore == 20; });
  ASSERT_EQ(gm().CurrentStageLevel, 1);
  EXPECT_EQ(Sounds("stage_up"), 1);
  // The sound must belong to the same moment as the score's trace entry, not to a later frame.
  EXPECT_NEAR(TimeOf("\"clip\":\"stage_up\""), TimeOf("\"score\":20,"), 1e-6)
      << "with the point that rose it";
  ASSERT_TRUE(ui().stageCallout()->activeInHierarchy());
  EXPECT_EQ(ui().label_stageCallout()->text, "STAGE 2") << "stages count from 1 for the player";
  EXPECT_TRUE(FlashShowing());
  const double shown = ctx.time.time;

  // The last argument limits the wait, so a callout that never leaves fails the check below
  // instead of hanging the test.
  RunUntil([&] { return !ui().stageCallout()->activeInHierarchy(); }, 3);
  EXPECT_NEAR(ctx.time.time - shown, UIManager::kStageCalloutSeconds, 2.0 / 60) << "up for about a second";
  EXPECT_FALSE(FlashShowing()) << "the flash is shorter";
  EXPECT_GE(gm()._currentScore, 20);
  // Further points within the same level must not sound the clip again.
  EXPECT_EQ(Sounds("stage_up"), 1);
}

TEST_F(RunEventsTest, TheCalloutLeavesWithTheRunsScreen) {
  StartRun();
  pc()->_onPowerAttack = true;
  // One point short of 40, where level 2 begins; counted from 1 for the player, that is "STAGE 3".
  gm()._currentScore = 39;
  RunUntil([&] { return gm()._currentScore == 40; });
  ASSERT_TRUE(ui().stageCallout()->activeInHierarchy());
  EXPECT_EQ(ui().label_stageCallout()->text, "STAGE 3");
  // While the power attack is on, an obstacle does no harm, so it has to be off before one is
  // dropped to end the run.
  pc()->_onPowerAttack = false;
  DropOnCharacter(gm()._resourceEnemyObject);
  RunUntil([&] { return gm().CurrentModeState == Mode::GameOver; }, 2);
  ASSERT_EQ(gm().CurrentModeState, Mode::GameOver);
  EXPECT_FALSE(ui().stageCallout()->activeInHierarchy()) << "not over the score board";
}

TEST_F(RunEventsTest, AShieldGivingWaySoundsAndBurstsWhereTheBubbleWas) {
  StartRun();
  Frames(10);
  DropOnCharacter(gm()._resourceItemList[1]);  // the shield
  RunUntil([&] { return pc()->_onShield; }, 1);
  ASSERT_TRUE(pc()->_onShield);
  EXPECT_EQ(Sounds("shield_break"), 0);
  EXPECT_EQ(EffectOut(gm().ResourceShieldBreakObj), nullptr);

  DropOnCharacter(gm()._resourceEnemyObject);
  RunUntil([&] { return !pc()->_onShield; }, 1);
  // Fatal, because the checks below look for an effect that exists only once the shield is gone.
  ASSERT_FALSE(pc()->_onShield);
  EXPECT_EQ(gm().CurrentModeState, Mode::GamePlay) << "the shield took the hit";
  EXPECT_EQ(Sounds("shield_break"), 1);
  GameObject* burst = EffectOut(gm().ResourceShieldBreakObj);
  ASSERT_NE(burst, nullptr);
  const rebound::Vec3 d = burst->position() - gm()._objectPlayer->position();
  // The character flies on after the hit while the burst stays put, so a small distance is
  // allowed. At the character's end, in the next test, both stand still and the limit is 1e-4.
  EXPECT_LT(d.Length(), 0.3f) << "where the character is";
  auto* fx = burst->GetComponent<game::EffectBurst>();
  // Taken before more frames run, as the growth is measured against it.
  const float start = burst->localScale().x;
  Frames(6);
  EXPECT_GT(burst->localScale().x, start) << "it grows";
  RunUntil([&] { return !burst->activeSelf(); }, 1);
  EXPECT_FALSE(burst->activeSelf()) << "and is over within its " << fx->duration << " s";
  // Being inactive is not enough: a copy that was never handed back would still count as spawned.
  EXPECT_EQ(ctx.pools.SpawnedCount(gm().ResourceShieldBreakObj), 0) << "back in its pool";
}

TEST_F(RunEventsTest, TheCharactersEndBurstsWhereItStopsAndFlashesTheScreenRed) {
  StartRun();
  Frames(10);
  EXPECT_EQ(EffectOut(gm().ResourcePlayerDeathObj), nullptr);
  DropOnCharacter(gm()._resourceEnemyObject);
  RunUntil([&] { return gm().CurrentModeState == Mode::GameOver; }, 1);
  ASSERT_EQ(gm().CurrentModeState, Mode::GameOver);
  EXPECT_EQ(Sounds("death"), 1);
  GameObject* burst = EffectOut(gm().ResourcePlayerDeathObj);
  ASSERT_NE(burst, nullptr);
  EXPECT_LT((burst->position() - gm()._objectPlayer->position()).Length(), 1e-4f);
  ASSERT_TRUE(FlashShowing());
  // A copy of the colour, not a reference, so that the fading can be compared with the first value
  // after six frames.
  const rebound::Color flash = ui().screenFlash()->color;
  EXPECT_GT(flash.r, 0.8f);
  EXPECT_LT(flash.g, 0.3f);
  EXPECT_GT(flash.a, 0.2f);
  Frames(6);
  EXPECT_LT(ui().screenFlash()->color.a, flash.a) << "it fades";
  // Burst and flash may end at different times; the wait goes on until both are over, for at most
  // the limit given.
  RunUntil([&] { return !burst->activeSelf() && !FlashShowing(); }, 1);
  EXPECT_FALSE(burst->activeSelf());
  EXPECT_FALSE(FlashShowing());
  EXPECT_TRUE(ui().root_GameOver()->activeInHierarchy()) << "the score board stays";
}

}  // namespace
