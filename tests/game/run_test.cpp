// Waves, items, scoring, stage levels, game over, retry, the back key, determinism and the bot.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>

#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "game/data/DataManager.h"
#include "game/gameplay/AutoPlayer.h"
#include "game/gameplay/ItemComponent.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"
#include "support/ReadAll.h"

using game::GameManager;
using game::ItemComponent;
using game::ObjectComponent;
using game::PlayerController;
using game::UIManager;

namespace {

using game::testing::GameTest;
using Mode = GameManager::ModeStates;

// The flag lives on the current PlayerController and a retry destroys the old character, so tests
// call Protect after StartRun, once the run's character is in place.
class RunTest : public GameTest {
 protected:
  // Keeps the character out of harm's way so a run can go on as long as a test needs.
  void Protect() { pc()->_onPowerAttack = true; }
};

TEST_F(RunTest, TheFirstWaveComesAtHalfASecondAndObstaclesOfAWaveAreFourTenthsApart) {
  StartRun();
  const double start = ctx.time.time;
  // Filling all rows makes the wave size independent of the stage level, and it has to happen
  // before the first wave starts. Three obstacles give the two gaps measured below.
  gm().spwanCntArray.fill(3);  // waves of three
  Protect();
  Seconds(2.0);
  const auto waves = Times("wave");
  const auto obstacles = Times("obstacle");
  ASSERT_GE(waves.size(), 1u);
  // Events can only happen on a frame, so a wait of 0.5 s may end a frame late. The margin of 1.5
  // frames, 0.025 s, allows for that but not for a second frame.
  EXPECT_NEAR(waves[0] - start, 0.5, 1.5 / 60);
  ASSERT_GE(obstacles.size(), 3u);
  const std::regex at("\"event\":\"obstacle\",\"x\":([0-9.e+-]+),\"y\":([0-9.e+-]+)");
  std::smatch m;
  // The match object keeps iterators into the searched string, so the trace is copied to a named
  // string that outlives the reads of m[1] and m[2].
  const std::string text = trace.str();
  ASSERT_TRUE(std::regex_search(text, m, at));
  EXPECT_GE(std::stof(m[1]), -2.8f);
  EXPECT_LE(std::stof(m[1]), 2.8f);
  EXPECT_FLOAT_EQ(std::stof(m[2]), 14);
  EXPECT_NEAR(obstacles[1] - obstacles[0], 0.4, 1.5 / 60);
  EXPECT_NEAR(obstacles[2] - obstacles[1], 0.4, 1.5 / 60);
}

TEST_F(RunTest, WavesFollowEachOtherTwoToFourSecondsApartAndObstaclesFallAtTheirSpeed) {
  StartRun();
  Protect();
  Seconds(30);
  const auto waves = Times("wave");
  // Even at the slowest pace eight waves fit: the first comes at 0.5 s, and seven gaps of at most
  // 4.03 s put the eighth at about 28.7 s of the 30.
  ASSERT_GE(waves.size(), 8u);
  for (size_t i = 1; i < waves.size(); ++i) {
    EXPECT_GE(waves[i] - waves[i - 1], 2.0 - 1e-6);
    // The drawn wait may run up to 4 s. The two extra frames cover the rounding of that wait, and
    // of the stamps, up to whole frames.
    EXPECT_LE(waves[i] - waves[i - 1], 4.0 + 2.0 / 60);
  }
  // A wave started now: its obstacle is steered from y = 14, the character is parked far below
  // it and there is no other obstacle of its wave it could touch, so it stays steered.
  gm().StopTask("ObjectGenerator");
  gm().spwanCntArray.fill(1);
  gm()._objectPlayer->SetPosition({0, 7, 0});
  // Both steps are needed to hold the character still: without gravity it would keep the speed it
  // already had, and with its speed cleared but gravity on it would start to fall again.
  pc()->_rigidbody->SetUseGravity(false);
  pc()->_rigidbody->SetVelocity({0, 0, 0});
  // The first obstacle is in the list by the time StartTask returns, so the next line can take it
  // without running a frame.
  gm().StartTask("RegenObject", gm().RegenObject());
  rebound::GameObject* o = gm()._objectList->back().Get();
  auto* oc = o->GetComponent<ObjectComponent>();
  ASSERT_FALSE(oc->_isDrop);
  // The 30 s above may have scored points, so the expected speed is built from the level as it is
  // now rather than from level 0.
  ASSERT_NEAR(oc->speed, 2.0f + 0.1f * static_cast<float>(gm().CurrentStageLevel), 1e-5);
  const float y = o->localPosition().y;
  Frames(30);
  ASSERT_TRUE(o->activeSelf());
  ASSERT_FALSE(oc->_isDrop);
  ASSERT_EQ(gm().CurrentModeState, Mode::GamePlay);
  // Thirty frames are half a second, so a steered obstacle covers half its speed. At level 0 that
  // is 2.0 * 0.5 = 1 unit, from y = 14 to 13.
  EXPECT_NEAR(y - o->localPosition().y, oc->speed * 0.5f, 1e-3);
}

TEST_F(RunTest, StageLevelsSetWaveRowsMaterialsAndFallSpeed) {
  StartRun();
  Protect();
  struct Level {
    int score, stage, row, style;
  };
  // A level takes 20 points, so 19 is still level 0, 20 is level 1 and 60 is level 3. The wave row
  // and the map style follow the level up to 6 and stay there: 140 points give level 7 but row 6
  // and style 6. The cases must rise in score, because the loop below can only add points.
  for (const Level& l : {Level{19, 0, 0, 0}, Level{20, 1, 1, 1}, Level{60, 3, 3, 3}, Level{100, 5, 5, 5},
                         Level{140, 7, 6, 6}, Level{400, 20, 6, 6}}) {
    while (gm()._currentScore < l.score) gm().AddScore(1);
    EXPECT_EQ(gm().CurrentStageLevel, l.stage) << l.score;
    EXPECT_EQ(gm()._currentRegenObjectIndex, l.row) << l.score;
    EXPECT_EQ(gm()._currentMapStyleIndex, l.style) << l.score;
    EXPECT_EQ(gm()._meshRenderer_mapPlane->sharedMaterial(), gm()._resourceMaterial_planeList[l.style]);
    EXPECT_EQ(gm()._meshRenderer_mapBottom->sharedMaterial(), gm()._resourceMaterial_MapTopList[l.style]);
    EXPECT_EQ(gm()._meshRenderer_mapRight->sharedMaterial(), gm()._resourceMaterial_MapSideList[l.style]);
  }
  // The last case leaves the row index at 6. This test does not overwrite the table, so the size
  // read here is the game's own.
  EXPECT_EQ(gm().spwanCntArray[gm()._currentRegenObjectIndex], 3);
}

TEST_F(RunTest, FallSpeedRisesByATenthPerLevelAndSettlesAtFour) {
  StartRun();
  Protect();
  struct Step {
    int level;
    float speed;
  };
  // The speed is 2 + 0.1 * level as long as the current speed is below 4. Level 19 gives 3.9, so
  // level 25 is still computed and jumps to 4.5. From then on it stays: level 3 would give 2.3,
  // but the last step still expects 4.5. The order of the steps therefore matters.
  for (const Step& s : {Step{0, 2.0f}, Step{7, 2.7f}, Step{19, 3.9f}, Step{25, 4.5f}, Step{3, 4.5f}}) {
    // The level is set directly instead of through points, which would also drop items. No frames
    // run between the steps, so each one looks at the obstacle its wave spawns on starting.
    gm().CurrentStageLevel = s.level;
    gm().StartTask("RegenObject", gm().RegenObject());
    EXPECT_NEAR(gm()._enemySpeed, s.speed, 1e-5) << s.level;
    EXPECT_NEAR(gm()._objectList->back()->GetComponent<ObjectComponent>()->speed, s.speed, 1e-5);
  }
}

TEST_F(RunTest, ARetryAfterARunThatReachedSpeedFourStartsAtSpeedTwo) {
  StartRun();
  Protect();
  // Where 400 points leave a run, without the 40 items that scoring them would drop.
  gm()._currentScore = 400;
  // Level 20 is the first to reach the limit: 2 + 0.1 * 20 = 4.0. The speed itself changes only
  // when the next wave starts, which is why the test waits for one.
  gm().CurrentStageLevel = 20;
  const int waves = Count("wave");
  Seconds(4.2);  // the next wave comes within 4 s
  ASSERT_GT(Count("wave"), waves);
  ASSERT_GE(gm()._enemySpeed, 4.0f) << "this run's waves no longer recompute the speed";
  gm().GameOver();
  Frames(1);
  Click("button_retry");
  ASSERT_EQ(gm().CurrentModeState, Mode::GamePlay);
  ASSERT_EQ(gm().CurrentStageLevel, 0);
  const int before = Count("wave");
  // Long enough for the first wave at 0.5 s and too short for a second, which comes at least 2 s
  // after it.
  Seconds(0.6);
  ASSERT_EQ(Count("wave"), before + 1) << "the new run's first wave";
  ASSERT_FALSE(gm()._objectList->empty());
  // The retry empties the obstacle list, so its front belongs to the new run. A speed left over
  // from the old run would show here as 4 or more.
  EXPECT_FLOAT_EQ(gm()._objectList->front()->GetComponent<ObjectComponent>()->speed, 2.0f);
  EXPECT_FLOAT_EQ(gm()._enemySpeed, 2.0f);
}

TEST_F(RunTest, TheWarmedLineClearEffectStaysHiddenUntilALineClearIsPickedUp) {
  const rebound::Template* effect = gm()._resourceLineCleanerEffect;
  ASSERT_NE(effect, nullptr);
  // The world is searched by the name a spawned copy carries, which is the template's root name
  // with this suffix. A wrong name would make the checks for a hidden effect pass without testing
  // anything.
  const std::string name = effect->root.name + "(Clone)";
  EXPECT_GE(ctx.pools.AvailableCount(effect), 1) << "copies wait in the pool for the first use";
  for (int frame = 0; frame < 90; ++frame) {  // the title screen's first second and a half
    ASSERT_EQ(ctx.pools.SpawnedCount(effect), 0) << frame;
    ASSERT_EQ(ctx.world.Find(name), nullptr) << "frame " << frame << ": active, so drawn";
    Frames(1);
  }

  StartRun();
  gm().StopTask("ObjectGenerator");
  // The character has to stay where it is, because the item is spawned right on top of it and the
  // pick-up comes from that overlap.
  pc()->_rigidbody->SetUseGravity(false);
  pc()->_rigidbody->SetVelocity({0, 0, 0});
  const rebound::Template* lineClear = gm()._resourceItemList[2];
  ctx.pools.Spawn(lineClear, gm().Root_Enemy.Get(), gm()._objectPlayer->position(), {});
  // Spawning the item does not pick it up by itself. The contact is reported by the physics, which
  // needs frames to run.
  Frames(3);
  ASSERT_EQ(Count("pickup"), 1);
  rebound::GameObject* shown = ctx.world.Find(name);
  ASSERT_NE(shown, nullptr) << "the pick-up shows the effect";
  std::vector<rebound::MeshRenderer*> renderers;
  shown->GetComponentsInChildren(renderers);
  ASSERT_FALSE(renderers.empty());
  for (const rebound::MeshRenderer* r : renderers) EXPECT_TRUE(r->isActiveAndEnabled());
  Seconds(1.1);
  EXPECT_EQ(ctx.world.Find(name), nullptr) << "and hides it again after the sweep";
}

TEST_F(RunTest, AWaveReadsItsSizeBeforeEveryObstacleAndTheEndOfTheRunCutsItShort) {
  StartRun();
  Protect();
  // From here the obstacles come from the waves started by hand, so the list size can be compared
  // with exact numbers.
  gm().StopTask("ObjectGenerator");
  auto spawned = [&] { return gm()._objectList->size(); };
  gm().StartTask("RegenObject", gm().RegenObject());
  ASSERT_EQ(spawned(), 1u) << "row 0: the first obstacle comes at once";
  while (gm()._currentScore < 100) gm().AddScore(1);  // level 5 reached during the wave
  // With 0.4 s between obstacles the wave's three come at 0, 0.4 and 0.8 s, all within this
  // second. The points scored above drop items too, but those go to a list of their own.
  Seconds(1.0);
  EXPECT_EQ(spawned(), 3u) << "the running wave grows to the new row's size";
  gm().StartTask("RegenObject", gm().RegenObject());
  ASSERT_EQ(spawned(), 4u);
  // The second wave has spawned its first obstacle and would add more at 0.4 and 0.8 s, so a count
  // still at four after another second shows that it was stopped.
  gm().GameOver();
  Seconds(1.0);
  EXPECT_EQ(spawned(), 4u) << "the end of the run stops a wave in the middle";
}

// Contacts handed straight to the behaviours, then the one pair only real physics can show.
TEST_F(RunTest, ObstaclesAndItemsReactOnlyToTheirOwnTags) {
  StartRun();
  gm().StopTask("ObjectGenerator");
  // Builds the other side of a contact. It stands at (100, 100), far from everything else, so the
  // one contact it takes part in is the one handed over by the direct call.
  auto other = [&](const std::string& tag) {
    rebound::GameObject* go = ctx.world.CreateObject("other");
    go->SetTag(tag);
    go->SetPosition({100, 100, 0});
    return go->AddComponent<rebound::BoxCollider>();
  };
  auto spawn = [&](const rebound::Template* t, float x = 50) {
    rebound::GameObject* go = ctx.pools.Spawn(t, gm().Root_Enemy.Get(), {x, 50, 0}, {});
    gm()._objectList->push_back(go);
    return go;
  };
  struct Case {
    const char* tag;
    bool startDropped;
    bool dropped;
    bool destroyed;
  };
  // A steered obstacle is dropped by another obstacle or the floor, and destroyed by the player's
  // attack without being dropped first. The last two cases start dropped: the attack still
  // destroys such an obstacle, while another obstacle changes nothing more.
  for (const Case& c : {Case{"EnemyObject", false, true, false}, Case{"BottomWall", false, true, false},
                        Case{"PlayerAttack", false, false, true}, Case{"Player", false, false, false},
                        Case{"TopWall", false, false, false}, Case{"LeftWall", false, false, false},
                        Case{"Item", false, false, false}, Case{"PlayerAttack", true, true, true},
                        Case{"EnemyObject", true, true, false}}) {
    SCOPED_TRACE(std::string(c.tag) + (c.startDropped ? " (dropped)" : ""));
    rebound::GameObject* go = spawn(gm()._resourceEnemyObject);
    auto* oc = go->GetComponent<ObjectComponent>();
    // The dropped state is reached through a real contact rather than by setting _isDrop, so the
    // body and the collider change along with the flag.
    if (c.startDropped) oc->OnTriggerEnter(other("BottomWall"));
    const int score = gm()._currentScore;
    oc->OnTriggerEnter(other(c.tag));
    EXPECT_EQ(oc->_isDrop, c.dropped);
    EXPECT_EQ(!go->activeSelf(), c.destroyed);
    EXPECT_EQ(gm()._currentScore - score, c.destroyed ? 1 : 0);
    if (!c.destroyed) {
      // While steered, the obstacle is a kinematic trigger that is moved by code and pushes
      // nothing. Once dropped it is a solid, simulated body that can pile up. Destroyed ones are
      // left out, as they are inactive by now.
      EXPECT_EQ(oc->_rigidbody->isKinematic(), !c.dropped);
      EXPECT_EQ(oc->_sphereCol->isTrigger(), !c.dropped);
    }
  }
  for (const rebound::Template* kind : gm()._resourceItemList) {
    for (const char* tag : {"PlayerAttack", "EnemyObject", "TopWall", "Player", "BottomWall"}) {
      SCOPED_TRACE(kind->path + " / " + tag);
      rebound::GameObject* go = spawn(kind);
      go->GetComponent<ItemComponent>()->OnTriggerEnter(other(tag));
      const bool leaves = std::string(tag) == "Player" || std::string(tag) == "BottomWall";
      EXPECT_EQ(go->activeSelf(), !leaves);
      EXPECT_EQ(ctx.pools.IsSpawned(go), !leaves) << "back in its pool, not destroyed";
    }
  }

  // Two steered obstacles that touch both fall free; a dropped one still ends the run.
  rebound::GameObject* a = spawn(gm()._resourceEnemyObject, -2.5f);
  // The two centres are 0.3 apart, close enough to overlap. Their x keeps them away from the
  // copies that the cases above left at x = 50.
  rebound::GameObject* b = spawn(gm()._resourceEnemyObject, -2.2f);
  Frames(2);
  EXPECT_TRUE(a->GetComponent<ObjectComponent>()->_isDrop);
  EXPECT_TRUE(b->GetComponent<ObjectComponent>()->_isDrop);
  // Protect is not called in this test, because this contact has to be able to end the run.
  pc()->OnTriggerEnter(a->GetComponent<rebound::SphereCollider>());
  EXPECT_EQ(gm().CurrentModeState, Mode::GameOver);
}

TEST_F(RunTest, ItemsDropOnEveryTenthPointInANewLaneAndFallOneUnitPerSecond) {
  StartRun();
  Protect();
  gm().StopTask("ObjectGenerator");
  std::vector<float> lanes;
  for (int i = 1; i <= 300; ++i) {
    const size_t before = gm()._itemList->size();
    gm().AddScore(1);
    // The size is read anew before each point, so this checks single points: the 10th adds one
    // item, the 11th none. Over 300 points that makes 30 items.
    ASSERT_EQ(gm()._itemList->size() - before, i % 10 == 0 ? 1u : 0u) << i;
    if (i % 10 == 0) lanes.push_back(gm()._itemList->back()->localPosition().x);
  }
  for (size_t i = 1; i < lanes.size(); ++i) EXPECT_NE(lanes[i], lanes[i - 1]);
  // The lane positions repeat as exactly the same float values, so the set merges equal lanes and
  // its size is the number of different lanes used.
  EXPECT_EQ(std::set<float>(lanes.begin(), lanes.end()).size(), 6u) << "every lane gets used";
  rebound::GameObject* item = gm()._itemList->back().Get();
  const float y = item->localPosition().y;
  EXPECT_FLOAT_EQ(item->GetComponent<ItemComponent>()->speed, 1);
  Frames(60);
  EXPECT_NEAR(y - item->localPosition().y, 1.0f, 1e-3);
}

TEST_F(RunTest, ARunEndsOnceAndFreezesTheField) {
  StartRun();
  Seconds(3);
  gm().GameOver();
  // The second call must do nothing. If it entered the mode again, there would be two gameover
  // events and the previous mode would be GameOver instead of GamePlay.
  gm().GameOver();
  EXPECT_EQ(Count("gameover"), 1);
  EXPECT_EQ(gm().CurrentModeState, Mode::GameOver);
  EXPECT_EQ(gm().PreviousModeState, Mode::GamePlay);
  EXPECT_TRUE(pc()->_death);
  EXPECT_TRUE(pc()->_rigidbody->isKinematic());
  const int waves = Count("wave");
  std::vector<std::pair<rebound::GameObject*, float>> steered;
  // Dropped obstacles are left out because the physics moves them and they may still be settling.
  // The steered ones are moved by the game's own code, which has to stop with the run.
  for (auto& r : *gm()._objectList)
    if (auto* o = r.Get(); o && o->activeSelf() && !o->GetComponent<ObjectComponent>()->_isDrop)
      steered.emplace_back(o, o->localPosition().y);
  // Longer than the longest gap between waves, about 4 s, so a generator that was still running
  // would have shown itself.
  Seconds(6);
  EXPECT_EQ(Count("wave"), waves) << "no more waves";
  for (auto& [o, y] : steered) EXPECT_FLOAT_EQ(o->localPosition().y, y);
}

TEST_F(RunTest, RetryResetsTheRunAndClearsTheField) {
  StartRun();
  Protect();
  // 65 points reach level 3 and drop six items, so the level, the map style, the wave row and both
  // lists have something to reset.
  for (int i = 0; i < 65; ++i) gm().AddScore(1);
  Seconds(3);
  rebound::Ref<rebound::GameObject> oldPlayer = gm()._objectPlayer;
  // The lists are copied because the retry empties the manager's own. The copies are Refs, which
  // turn false when their object is destroyed, so they can still be tested afterwards.
  std::vector<rebound::Ref<rebound::GameObject>> obstacles = *gm()._objectList;
  std::vector<rebound::Ref<rebound::GameObject>> items = *gm()._itemList;
  ASSERT_FALSE(obstacles.empty());
  ASSERT_FALSE(items.empty());
  gm().GameOver();
  gm().Touch_Retry();
  EXPECT_EQ(gm()._currentScore, 0);
  EXPECT_EQ(gm().CurrentStageLevel, 0);
  EXPECT_EQ(gm()._currentMapStyleIndex, 0);
  EXPECT_EQ(gm()._currentRegenObjectIndex, 0);
  EXPECT_EQ(gm()._previousItemPositionIndex, 99);
  EXPECT_FALSE(gm()._isRetry);
  EXPECT_FALSE(gm().isGameOverDirection);
  EXPECT_EQ(gm()._meshRenderer_mapPlane->sharedMaterial(), gm()._resourceMaterial_planeList[0]);
  EXPECT_FALSE(oldPlayer) << "the old character is destroyed";
  // An obstacle may have been destroyed or put back in its pool, inactive. Either counts as
  // cleared, and the Ref is tested first so that a dead one is never followed.
  for (auto& o : obstacles) EXPECT_TRUE(!o || !o->activeSelf());
  for (auto& i : items) EXPECT_TRUE(!i || !i->activeSelf());
  EXPECT_TRUE(gm()._objectList->empty());
  ASSERT_NE(pc(), nullptr);
  EXPECT_NEAR(gm()._objectPlayer->position().y, 7, 1e-4);
  EXPECT_EQ(gm().CurrentModeState, Mode::GamePlay);
}

TEST_F(RunTest, TheBackKeyDependsOnTheMode) {
  ASSERT_EQ(gm().CurrentModeState, Mode::Main);
  Back();
  EXPECT_TRUE(UIManager::Instance()->popup_quit() && UIManager::Instance()->popup_quit()->activeSelf())
      << "the title screen asks whether to quit";
  StartRun();
  Back();
  EXPECT_EQ(gm().CurrentModeState, Mode::GamePlay);
  gm().GameOver();
  // The same key that left the mode alone during play goes back to the title once the run is over.
  Back();
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
}

TEST_F(RunTest, AnUnmappedModeThrowsWithTheManagersNameAndTheNumber) {
  try {
    // The cast makes a mode value the manager has no entry for. The throw has to come before any
    // state changes, which the last check confirms by finding the mode still at Main.
    gm().ChangeModeState(static_cast<Mode>(3));
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "GameManager ModeStates not found : GameManager [ 3 ]");
  }
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
}

TEST_F(RunTest, InitializeAgainOnlyReentersMain) {
  rebound::GameObject* env = gm().Root_Environment.Get();
  gm()._currentScore = 7;  // stands in for anything left over: the run from Main must not reset
  gm()._previousItemPositionIndex = 3;
  gm().Touch_GameStart();
  EXPECT_EQ(gm()._currentScore, 7) << "entering Main already reset the run";
  EXPECT_EQ(gm()._previousItemPositionIndex, 3);
  // A second Initialize keeps the playfield object it finds and enters Main again. That entry is
  // what clears the score of 7, which starting the run had left alone.
  gm().Initialize();
  EXPECT_EQ(gm().Root_Environment.Get(), env);
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
  EXPECT_EQ(gm().PreviousModeState, Mode::GamePlay);
  EXPECT_EQ(gm()._currentScore, 0);
  const int mainEntries = ModeEntries("Main");
  gm().ResetGame();
  // The reload is not finished when ResetGame returns, so frames must pass before its result is
  // checked.
  Frames(2);
  EXPECT_EQ(gm().Root_Environment.Get(), env) << "the playfield survives a reload of the scene";
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
  EXPECT_EQ(gm().PreviousModeState, Mode::Main) << "from Main: Main's exit, then its entry";
  EXPECT_EQ(ModeEntries("Main"), mainEntries + 1);
  EXPECT_TRUE(UIManager::Instance()->root_Main()->activeSelf());
}

TEST_F(RunTest, TheScoreBoardSavesFirstAndAsksForARatingEveryFiftiethRun) {
  game::DataManager* data = game::DataManager::Instance();
  UIManager* ui = UIManager::Instance();
  data->TopScore = 5;
  data->TotalGamePlayCnt = 48;
  // Stays at -1 if the link is never opened, or is opened before the rating flag is set. Otherwise
  // it holds the number of saves made by the time the link opened.
  int savesAtLink = -1;
  ctx.device.urlOpener = [&](const std::string&) {
    savesAtLink = data->AppRatingComplete ? Count("save") : -1;
  };
  struct Case {
    int run;  // of the app's life, counted when it starts
    bool asked;
  };
  // The runs are counted as they start, from 48 to 49 and so on. Run 50 asks and gets a yes, so
  // run 100, also a multiple of fifty, must not ask again.
  for (const Case& c : {Case{49, false}, Case{50, true}, Case{51, false}, Case{100, false}}) {
    SCOPED_TRACE(c.run);
    // Skips ahead so that the retry below counts run 100 without playing the ones between.
    if (c.run == 100) data->TotalGamePlayCnt = 99;
    // The first case starts from the title. The later ones find the previous case's game over
    // still up and go on from there.
    if (gm().CurrentModeState == Mode::Main)
      StartRun();
    else
      gm().Touch_Retry();
    ASSERT_EQ(data->TotalGamePlayCnt, c.run);
    const int saves = Count("save");
    gm().GameOver();  // at 0 points
    EXPECT_EQ(Count("save"), saves + 1);
    EXPECT_EQ(data->CurrentScore, 0);
    EXPECT_EQ(data->TopScore, 5) << "0 never beats the best score";
    EXPECT_EQ(ui->label_GameOver_score()->text, "0");
    EXPECT_TRUE(ui->root_GameOver()->activeSelf());
    EXPECT_EQ(ui->popup_appRating()->activeSelf(), c.asked);
    if (c.asked) {
      gm().AppRating();  // the yes answer: the rest of this process is not asked again
      // One save comes from the game over and the second from the yes answer, so the count has
      // gone up by two when the link opens.
      EXPECT_EQ(savesAtLink, saves + 2) << "flag set and saved before the store link opens";
      ui->OnPopupAppRating(false);
    }
  }
}

class SeededRun : public GameTest {
 public:
  SeededRun() : GameTest(99) {}
  std::string Play() {
    StartRun();
    // Forty taps, one after every nine frames, are the fixed input that both runs share. The 20 s
    // that follow let the run go on without input.
    for (int i = 0; i < 40; ++i) {
      Frames(9);
      Tap();
    }
    Seconds(20);
    return trace.str();
  }
};

TEST(DeterminismTest, TheSameSeedAndInputGiveTheSameTrace) {
  std::string a, b;
  {
    // TestBody is pure virtual in googletest, so a fixture built by hand needs an empty one. The
    // block around it destroys the first game before the second is built, so nothing of it is left
    // in the shared instances.
    struct Run : SeededRun {
      void TestBody() override {}
    } r;
    a = r.Play();
  }
  {
    struct Run : SeededRun {
      void TestBody() override {}
    } r;
    b = r.Play();
  }
  // Two empty or very short traces would be equal as well, so the length is checked first.
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, b);
}

// The play itself, pinned: the bot's run over 120 s hashes to the value recorded when the physics
// was last changed on purpose. Engine work that should leave the play alone (speed-ups, new
// physics options at their defaults) must keep it; a change of play records the new values here,
// and so does a new sound of the run (its trace line), as the stage_up clip last did.
// One value per CPU: our own code computes the same bits on both (no fused multiply-adds, our own
// Sin, Cos, Asin and Atan2), but Debian's arm64 Bullet is built with fused multiply-adds and calls
// the C library's sinf, cosf, acosf, asinf and atan2f, so its bodies drift apart in their last
// bits, and the bot, which reads them, comes to tap in other frames.
#if defined(__aarch64__)
constexpr uint64_t kBotsRunHash = 0xcae66e2ffd8c900cull;
#else
constexpr uint64_t kBotsRunHash = 0x2867c0f8952749bcull;
#endif
TEST(DeterminismTest, TheBotsRunGivesTheRecordedTrace) {
  struct Run : GameTest {
    // Online on every machine: the ad configuration's lines (the null geo-IP backend's error)
    // are part of the trace.
    Run()
        : GameTest(7, [this](const std::string&) {
            // This has to be set in the callback given to GameTest, which runs before the game is
            // installed. In the body of Run it would come too late for the lines written at the
            // start.
            ctx.device.reachabilityMode = rebound::Device::ReachabilityMode::Online;
          }) {}
    void TestBody() override {}
    std::string Play() {
      game::AutoPlayer bot;
      engine.SetInputSource(&bot);
      Seconds(120);
      // The bot is local to this function, so the engine must let go of it before it is destroyed.
      engine.SetInputSource(nullptr);
      return trace.str();
    }
  } run;
  const std::string text = run.Play();
  // The 64-bit FNV-1a hash, starting from its standard offset basis. The bytes are read as
  // unsigned char so that a value above 127 is not sign-extended into the upper bits.
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  EXPECT_GT(rebound::testing::EventTimes(text, "obstacle").size(), 40u)
      << "a run long enough to pile obstacles up";
  EXPECT_GT(rebound::testing::EventTimes(text, "contact").size(), 50u);
  EXPECT_EQ(h, kBotsRunHash) << std::hex << "the trace hashes to 0x" << h << " over " << std::dec
                             << text.size() << " bytes";
}

}  // namespace

namespace {

using game::testing::GameTest;

class ContentTest : public GameTest {
 protected:
  std::vector<ObjectComponent*> Obstacles() {
    std::vector<ObjectComponent*> out;
    // The list keeps entries whose obstacle has gone back to the pool or been destroyed, so its
    // size alone would count too many.
    for (auto& r : *gm()._objectList)
      if (auto* o = r.Get(); o && o->activeSelf()) out.push_back(o->GetComponent<ObjectComponent>());
    return out;
  }
};

TEST_F(ContentTest, DroppedObstaclesPileUpInsideTheFieldAndTheLineClearSweepsThemAll) {
  StartRun();
  gm().PC_->_onPowerAttack = true;
  gm().spwanCntArray.fill(3);
  // At most about 4 s apart, at least ten waves of three start in this time, enough for a pile on
  // the floor with others still falling.
  Seconds(40);
  const auto before = Obstacles();
  int dropped = 0;
  for (ObjectComponent* o : before) {
    const rebound::Vec3 p = o->gameObject()->position();
    EXPECT_GT(p.x, -3.75f);
    EXPECT_LT(p.x, 3.75f);
    EXPECT_GT(p.y, -0.5f) << "resting on the floor, not through it";
    dropped += o->_isDrop;
  }
  ASSERT_GE(dropped, 10);
  ASSERT_GT(before.size(), static_cast<size_t>(dropped)) << "some are still falling";

  gm().StopTask("ObjectGenerator");
  // Stopping the generator prevents new waves only. One already running would go on adding
  // obstacles and upset the counts below.
  gm().StopTask("RegenObject");
  const int score = gm()._currentScore;
  gm().GetSpecialItem();
  Seconds(0.19);
  EXPECT_EQ(Obstacles().size(), before.size()) << "the sweep begins after 0.2 s";
  // This makes 0.79 s since the item took effect, past the 0.2 s delay but before the sweeper goes
  // back at 1 s. The last wait brings it to 1.29 s.
  Seconds(0.6);
  EXPECT_TRUE(Obstacles().empty()) << "the sweeper reaches every obstacle as it crosses z = 0";
  EXPECT_GE(gm()._currentScore - score, static_cast<int>(before.size()));
  Seconds(0.5);
  EXPECT_EQ(ctx.pools.SpawnedCount(gm()._resourceLineCleanerObj), 0) << "the sweeper went back after 1 s";
  EXPECT_EQ(ctx.pools.SpawnedCount(gm()._resourceLineCleanerEffect), 0);
}

TEST_F(ContentTest, AnItemReachesTheFloorAndLeavesWithoutEffect) {
  StartRun();
  gm().StopTask("ObjectGenerator");
  gm()._objectPlayer->SetPosition({3.0f, 12, 0});  // parked clear of the walls and the lanes
  pc()->_rigidbody->SetUseGravity(false);
  pc()->_rigidbody->SetVelocity({0, 0, 0});
  gm()._previousItemPositionIndex = 5;  // so the drop cannot take the character's lane
  gm().RegenItem();
  rebound::Ref<rebound::GameObject> item = gm()._itemList->back();
  Seconds(15.5);  // from y = 14 at one unit per second
  // The item is pooled and not destroyed, so the Ref still leads to the object and its active flag
  // can be read.
  EXPECT_FALSE(item->activeSelf()) << "recycled on the bottom wall";
  EXPECT_FALSE(pc()->_onShield);
  EXPECT_FALSE(pc()->_onPowerAttack);
}

}  // namespace

namespace {

class DamagedSaveTest : public game::testing::GameTest {
 public:
  // The callback gets the data folder before the game loads its save. The temporary stream closes
  // at the end of its statement, so the text is on disk by the time the game reads it.
  DamagedSaveTest()
      : GameTest(1234,
                 [](const std::string& dir) { std::ofstream(dir + "/GameInfo.dat") << "not a save file"; }) {}
};

TEST_F(DamagedSaveTest, TheGameStartsAsANewPlayerTellsThePlayerOnceAndKeepsTheFile) {
  UIManager* ui = UIManager::Instance();
  ASSERT_TRUE(ui->popup_alert() && ui->popup_alert()->activeSelf());
  // The player learns where the old save went, so it can still be recovered.
  EXPECT_EQ(ui->label_popup_Alert_desc()->text, std::string(game::DataManager::kUnreadableMessage) +
                                                    " The old save was kept aside as " + ctx.dataFolder +
                                                    "/GameInfo.dat.bad.");
  // The bytes must be the original ones, as a copy that had been rewritten could not be used to
  // recover the save.
  EXPECT_EQ(rebound::testing::ReadAll(ctx.dataFolder + "/GameInfo.dat.bad"), "not a save file");
  EXPECT_EQ(game::DataManager::Instance()->TotalGamePlayCnt, 0);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::Main);
  gm().Touch_GameStart();
  Frames(2);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay) << "the game plays on";
}

}  // namespace

namespace {

using AutoPlayerTest = game::testing::GameTest;

TEST_F(AutoPlayerTest, TheBotStartsARunAndRetriesAfterEveryGameOver) {
  game::AutoPlayer bot;
  engine.SetInputSource(&bot);
  Seconds(240);
  engine.SetInputSource(nullptr);
  const auto taps = Times("tap");
  const auto overs = Times("gameover");
  const std::vector<double> plays = rebound::testing::TimesOf(trace.str(), "\"to\":\"GamePlay\"");
  ASSERT_FALSE(plays.empty());
  EXPECT_LT(plays[0], 1.2) << "the title screen's start button is pressed";
  EXPECT_FALSE(taps.empty()) << "it taps";
  ASSERT_FALSE(overs.empty()) << "240 s without a game over: the test needs another seed";
  for (double over : overs) {
    // Mode changes are traced in time order, so the list is sorted and this finds the first start
    // of play after the game over.
    const auto next = std::upper_bound(plays.begin(), plays.end(), over);
    // A game over in the last two seconds may leave no time for the retry, which takes about a
    // second, so it is not checked.
    if (over < 238) {
      ASSERT_NE(next, plays.end());
      EXPECT_LT(*next - over, 1.2) << "retry a second after the game over";
    }
  }
}

}  // namespace

namespace {

// One game per case: the gravity setting is read when the game is installed.
class FlightRun : public game::testing::GameTest {
 public:
  explicit FlightRun(const std::string& gravity)
      : GameTest(1234, [gravity](const std::string&) {
          if (!gravity.empty()) rebound::Context::Current().settings.Set("physics.gravity", gravity);
        }) {}
  void TestBody() override {}

  // A tap with the character at rest at `start`, through the frame loop: where the bot expected
  // the character `frames` later, and where it is then.
  std::pair<rebound::Vec3, rebound::Vec3> Fly(rebound::Vec3 start,
                                              const std::function<void(PlayerController&)>& change,
                                              int frames) {
    StartRun();
    gm().StopTask("ObjectGenerator");
    Frames(15);  // past the pause that follows the start of a run
    // The change is made before Predict is asked, so the bot can read the changed values. A
    // look-ahead built on fixed numbers would miss by more than the tolerance.
    if (change) change(*pc());
    // Fixes the direction of the tap, so that it uses _moveLeft and sends the character to the
    // left in all cases.
    pc()->_isRight = false;
    gm()._objectPlayer->SetPosition(start);
    pc()->_rigidbody->SetVelocity({0, 0, 0});
    const game::AutoPlayer bot;
    // The forecast is made before the tap and for the same stretch of time that is then played: 30
    // frames are 0.5 s and 45 are 0.75 s.
    const std::optional<rebound::Vec3> expected = bot.Predict(static_cast<float>(frames) / 60, true);
    EXPECT_TRUE(expected.has_value());
    Tap();
    Frames(frames);
    EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay);
    // The check above does not stop a function that returns a value, so a missing forecast becomes
    // a point far outside the field and fails the comparison instead of crashing.
    return {expected.value_or(rebound::Vec3(99, 99, 99)), gm()._objectPlayer->position()};
  }
};

TEST(AutoPlayerFlightTest, TheLookAheadFollowsTheCharactersImpulsesMassAndTheGravitySetting) {
  struct Case {
    const char* what;
    const char* gravity;  // the setting; empty for the shipped value
    rebound::Vec3 start;
    std::function<void(PlayerController&)> change;
    int frames;
    // The bot turns where the character is held inside the field, a little past the point of
    // contact with the wall, so a flight with a turn is told less exactly. Either way the changed
    // value moves the flight by more than a unit.
    float tolerance;
  };
  const Case cases[] = {
      {"as shipped", "", {0, 5, 0}, nullptr, 30, 0.1f},
      {"weaker gravity", "-4", {0, 5, 0}, nullptr, 30, 0.1f},
      {"heavier body", "", {0, 5, 0}, [](PlayerController& pc) { pc._rigidbody->SetMass(2); }, 30, 0.1f},
      {"steeper jump",
       "",
       {0, 5, 0},
       [](PlayerController& pc) {
         pc._moveLeft = {-1.5f, 9, 0};
       },
       30,
       0.1f},
      {"softer turn",
       "",
       {-2.8f, 5, 0},
       [](PlayerController& pc) {
         // Starting at x = -2.8 and moving left, the character soon meets the wall and is turned
         // by _turnRight. The 45 frames leave time for the changed turn to show.
         pc._turnRight = {1.5f, 3, 0};
       },
       45,
       0.35f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The game lives for one pass of the loop, so a changed mass, impulse or gravity cannot reach
    // the next case.
    FlightRun run(c.gravity);
    const auto [expected, real] = run.Fly(c.start, c.change, c.frames);
    EXPECT_NEAR(expected.x, real.x, c.tolerance);
    EXPECT_NEAR(expected.y, real.y, c.tolerance);
  }
}

}  // namespace
