// Section index: modes and start-up; buttons; the run (waves, items, score, game over).
#include "game/core/GameManager.h"

#include <cstdio>
#include <stdexcept>

#include "engine/core/Context.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "game/ads/TotalAdsManager.h"
#include "game/audio/SoundManager.h"
#include "game/boot/CommonData.h"
#include "game/data/DataManager.h"
#include "game/gameplay/ItemComponent.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"
#include "game/social/GPGSIds.h"
#include "game/social/SocialManager.h"
#include "game/ui/ShowToast.h"
#include "game/ui/UIManager.h"

namespace game {

using rebound::Context;
using rebound::GameObject;
using rebound::Ref;
using rebound::Vec3;

namespace {
// The index is a position in SoundManager's effect list; without a sound manager the effect is
// simply skipped.
void PlayEffect(int index) {
  if (SoundManager* s = SoundManager::Instance()) s->PlaybackSound(SoundManager::SoundType::Effect, index);
}

// The data store raises file errors to its caller; here a failed save must not cost the player
// the score board, so it is reported and the flow goes on.
void SaveGameInfo(Context& ctx, game::DataManager* data) {
  if (!data) return;
  try {
    data->Save_GameInfo();
  } catch (const std::exception& e) {
    ctx.log.Error(std::string("saving the game info failed: ") + e.what());
  }
}

// For ChangeModeState's error; a value outside the enum reads as its number.
std::string ModeStateName(GameManager::ModeStates s) {
  switch (s) {
    case GameManager::ModeStates::Main:
      return "Main";
    case GameManager::ModeStates::GamePlay:
      return "GamePlay";
    case GameManager::ModeStates::GameOver:
      return "GameOver";
  }
  return std::to_string(static_cast<int>(s));
}
}  // namespace

// ---- mode states ----

GameManager::ModeState_Main* GameManager::ModeState_Main::Instance() {
  static ModeState_Main instance;  // stateless, shared by every machine
  return &instance;
}
// The state classes only pass the call on: the machine's Enter and Exit end in the manager's own
// Init_ and Exit_ methods, where the work is done.
void GameManager::ModeState_Main::Enter(GameManager* e) { e->Init_MainState(); }
void GameManager::ModeState_Main::Exit(GameManager* e) { e->Exit_MainState(); }

GameManager::ModeState_GamePlay* GameManager::ModeState_GamePlay::Instance() {
  static ModeState_GamePlay instance;
  return &instance;
}
void GameManager::ModeState_GamePlay::Enter(GameManager* e) { e->Init_GamePlayState(); }
void GameManager::ModeState_GamePlay::Exit(GameManager* e) { e->Exit_GamePlayState(); }

GameManager::ModeState_GameOver* GameManager::ModeState_GameOver::Instance() {
  static ModeState_GameOver instance;
  return &instance;
}
void GameManager::ModeState_GameOver::Enter(GameManager* e) { e->Init_GameOverState(); }
void GameManager::ModeState_GameOver::Exit(GameManager* e) { e->Exit_GameOverState(); }

// ---- start-up ----

GameManager::GameManager() = default;

// The first call builds in a fixed order: templates and pools, scene objects, UI, then the state
// machine, which enters Main at once and so needs all the others in place. Later calls build
// nothing and only change to Main, running the current mode's exit on the way.
void GameManager::Initialize() {
  if (_initialized) {
    ChangeModeState(ModeStates::Main);
    return;
  }
  _initialized = true;
  Init_Resource();
  Init_Object();
  if (UIManager* ui = UIManager::Instance()) ui->Initialize();
  Init_FSM();
}

// Throws when the state is not in the table or Init_FSM has not run yet. Asking for the mode
// already running is not filtered out: its exit and then its entry run again, so Main to Main
// resets the field and shows the main screen anew.
void GameManager::ChangeModeState(ModeStates state) {
  auto it = _modeStates.find(state);
  if (it == _modeStates.end() || !_modeFSM)
    throw std::runtime_error("GameManager ModeStates not found : " + gameObject()->name() + " [ " +
                             ModeStateName(state) + " ]");
  _modeFSM->ChangeState(it->second);
}

void GameManager::Init_Resource() {
  Context& ctx = world().context();
  rebound::Resources& res = ctx.resources;
  rebound::Pools& pools = ctx.pools;
  _resourcePlayer = res.LoadTemplate("Object/Character/Kavun");
  _resourceEnemyObject = res.LoadTemplate("Object/Enemy/Object");
  pools.CreatePool(_resourceEnemyObject, 50);
  // RegenItem picks by position and takes the range from the list's size, so a template added here
  // joins the draw without another change.
  _resourceItemList = {res.LoadTemplate("Object/Item/Item_00"), res.LoadTemplate("Object/Item/Item_03"),
                       res.LoadTemplate("Object/Item/Item_06")};
  for (const rebound::Template* item : _resourceItemList) pools.CreatePool(item, 5);
  _resourceMaterial_planeList.clear();
  _resourceMaterial_MapTopList.clear();
  _resourceMaterial_MapSideList.clear();
  // Seven styles, 00 to 06, with the same index in all three lists: i = 3 loads plane_03,
  // map_top_03 and map_side_03, which ShowMapStyle(3) then applies together. AddScore's upper
  // limit of 6 has to match this range.
  for (int i = 0; i <= 6; ++i) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, "%02d", i);
    _resourceMaterial_planeList.push_back(
        res.LoadMaterial(std::string("Environment/Materials/plane_") + suffix));
    _resourceMaterial_MapTopList.push_back(
        res.LoadMaterial(std::string("Environment/Materials/map_top_") + suffix));
    _resourceMaterial_MapSideList.push_back(
        res.LoadMaterial(std::string("Environment/Materials/map_side_") + suffix));
  }
  _resourceLineCleanerObj = res.LoadTemplate("Object/Item/LineCleanerAttack");
  pools.CreatePool(_resourceLineCleanerObj, 2);
  ResourcePlayerAttackObj = res.LoadTemplate("Effects/PowerAttack");
  pools.CreatePool(ResourcePlayerAttackObj, 2);
  ResourcePlayerShieldObj = res.LoadTemplate("Effects/PlayerShield");
  _resourceLineCleanerEffect = res.LoadTemplate("Effects/LineCleaner");
  // The inactive copies made here are the effect's warm-up: its first line clear only activates
  // one. Nothing of it may show before that.
  pools.CreatePool(_resourceLineCleanerEffect, 2);
  ResourceShieldBreakObj = res.LoadTemplate("Effects/ShieldBreak");
  pools.CreatePool(ResourceShieldBreakObj, 2);
  ResourcePlayerDeathObj = res.LoadTemplate("Effects/PlayerDeath");
  pools.CreatePool(ResourcePlayerDeathObj, 1);
}

// The player and enemy roots hang under the manager's object, so what is spawned below them stays
// when the scene changes and has to be cleared by Reset_Object.
void GameManager::Init_Object() {
  Context& ctx = world().context();
  rebound::World& world = ctx.world;
  GameObject* rootPlayer = world.CreateObject("Root_Player");
  rootPlayer->SetParent(gameObject(), false);
  Root_Player = rootPlayer;

  GameObject* env =
      rebound::Instantiate(ctx.world, ctx.resources.LoadTemplate("Environment/Root_Environment"));
  if (env) {
    env->SetParent(gameObject(), true);
    // Searches the direct children only and gives an empty Ref when the name or its renderer is
    // missing. ShowMapStyle checks each Ref, so a missing wall is left out instead of stopping the
    // game.
    auto renderer = [env](const char* child) -> Ref<rebound::MeshRenderer> {
      for (size_t i = 0; i < env->childCount(); ++i)
        if (GameObject* c = env->GetChild(i); c->name() == child)
          return c->GetComponent<rebound::MeshRenderer>();
      return nullptr;
    };
    _meshRenderer_mapPlane = renderer("Plane");
    _meshRenderer_mapTop = renderer("Map_Top");
    _meshRenderer_mapBottom = renderer("Map_Bottom");
    _meshRenderer_mapLeft = renderer("Map_Left");
    _meshRenderer_mapRight = renderer("Map_Right");
  } else {
    ctx.log.Error("GameManager: the playfield template Environment/Root_Environment is missing");
  }
  Root_Environment = env;

  GameObject* rootEnemy = world.CreateObject("Root_Enemy");
  rootEnemy->SetParent(gameObject(), false);
  Root_Enemy = rootEnemy;
  _objectList.emplace();
}

void GameManager::Init_FSM() {
  _modeStates.clear();
  _modeStates[ModeStates::Main] = ModeState_Main::Instance();
  _modeStates[ModeStates::GamePlay] = ModeState_GamePlay::Instance();
  _modeStates[ModeStates::GameOver] = ModeState_GameOver::Instance();
  _modeFSM = std::make_unique<FSM::FiniteStateMachine<GameManager>>();
  // Configure comes last because it enters Main immediately: Init_MainState runs inside this call
  // and already uses the field, the UI and the sound.
  _modeFSM->Configure(this, ModeState_Main::Instance());
}

// Puts the run's values back to their start. It runs on each entry to Main and again on a retry,
// which does not pass through Main.
void GameManager::Set_Param() {
  isGameOverDirection = false;
  // Waves stop recomputing the speed once it reaches 4, so without this a run after one that got
  // that far would start at the old run's speed.
  _enemySpeed = kFirstEnemySpeed;
  CurrentStageLevel = 0;
  _currentMapStyleIndex = 0;
  _currentRegenObjectIndex = 0;
  _currentScore = 0;
  // Forgets the last run's lane, so the repeat check in RegenItem does not rule it out for the
  // first item.
  _previousItemPositionIndex = 99;
  // The retry flag serves one start only; left set, the next start from Main would repeat the
  // reset that Main has already done.
  _isRetry = false;
}

// An index outside a list gives a null material instead of a read past its end. The top material
// also serves the bottom, and the side material serves both left and right.
void GameManager::ShowMapStyle(int s) {
  auto pick = [s](const std::vector<const rebound::Material*>& list) {
    return s >= 0 && static_cast<size_t>(s) < list.size() ? list[static_cast<size_t>(s)] : nullptr;
  };
  if (auto* r = _meshRenderer_mapPlane.Get()) r->SetSharedMaterial(pick(_resourceMaterial_planeList));
  if (auto* r = _meshRenderer_mapTop.Get()) r->SetSharedMaterial(pick(_resourceMaterial_MapTopList));
  if (auto* r = _meshRenderer_mapBottom.Get()) r->SetSharedMaterial(pick(_resourceMaterial_MapTopList));
  if (auto* r = _meshRenderer_mapLeft.Get()) r->SetSharedMaterial(pick(_resourceMaterial_MapSideList));
  if (auto* r = _meshRenderer_mapRight.Get()) r->SetSharedMaterial(pick(_resourceMaterial_MapSideList));
}

void GameManager::Reset_Object() {
  ShowMapStyle(0);
  rebound::Pools& pools = world().context().pools;
  for (auto* list : {&_objectList, &_itemList}) {
    // A list that has not been set yet is skipped; the item list, for one, is first made when a
    // run starts or an item appears.
    if (!*list) continue;
    // An entry whose object has been destroyed in the meantime reads empty and is passed over.
    for (auto it = (*list)->rbegin(); it != (*list)->rend(); ++it)
      if (GameObject* go = it->Get()) pools.Recycle(go);
    (*list)->clear();
  }
  if (GameObject* player = _objectPlayer.Get()) pools.Recycle(player);  // not pooled: destroyed
}

// Builds a new character for each run. The previous one must be gone by then, and both ways into a
// run see to that: Main clears the field on entry, and a retry clears it in Init_GamePlayState.
void GameManager::SetPlayer() {
  Context& ctx = world().context();
  GameObject* player = rebound::Instantiate(ctx.world, _resourcePlayer);
  _objectPlayer = player;
  if (!player) {
    ctx.log.Error("GameManager: the character template Object/Character/Kavun is missing");
    return;
  }
  player->SetPosition({0, 7, 0});
  player->SetLocalScale({1, 1, 1});
  player->SetParent(Root_Player.Get(), true);
  PlayerController* pc = player->AddComponent<PlayerController>();
  PC_ = pc;
  pc->SetDate();
}

// ---- modes ----

void GameManager::Init_MainState() {
  CurrentModeState = ModeStates::Main;
  world().context().trace.Emit("mode").Str("to", "Main");
  TotalAdsManager& ads = TotalAdsManager::Instance();
  // Asked for only while no banner is marked active, so coming back to Main with the banner up
  // makes no second request.
  if (!ads.IsActiveBanner) ads.ShowAds(TotalAdsManager::AdsType::Banner, true);
  // Main already prepares the next run: values and field are reset here, which is why
  // Touch_GameStart can begin playing without a reset of its own.
  Set_Param();
  Reset_Object();
  if (UIManager* ui = UIManager::Instance()) {
    ui->OnUI_Info(false);
    ui->OnUI_Main(true);
  }
  if (SoundManager* s = SoundManager::Instance()) s->PlaybackSound(SoundManager::SoundType::BGM, 0);
}

void GameManager::Exit_MainState() {
  PreviousModeState = ModeStates::Main;
  if (UIManager* ui = UIManager::Instance()) ui->OnUI_Main(false);
}

void GameManager::Init_GamePlayState() {
  CurrentModeState = ModeStates::GamePlay;
  world().context().trace.Emit("mode").Str("to", "GamePlay");
  // A retry comes straight from the score board, so the reset that Main would have done happens
  // here. It must come before SetPlayer, because Reset_Object would otherwise remove the new
  // character.
  if (_isRetry) {
    Set_Param();
    Reset_Object();
  }
  if (game::DataManager* data = game::DataManager::Instance()) data->AddPlayCount();
  SetPlayer();
  // Started under a name because the task has no end of its own: GameOver and ResetGame stop it by
  // that name.
  StartTask("ObjectGenerator", ObjectGenerator());
  if (UIManager* ui = UIManager::Instance()) {
    ui->SetPlayScore(_currentScore);
    ui->SetBestScore();
    ui->OnUI_Info(true);
    ui->OnUI_GamePlay(true);
  }
}

void GameManager::Exit_GamePlayState() {
  PreviousModeState = ModeStates::GamePlay;
  if (UIManager* ui = UIManager::Instance()) ui->OnUI_GamePlay(false);
}

void GameManager::Init_GameOverState() {
  CurrentModeState = ModeStates::GameOver;
  world().context().trace.Emit("mode").Str("to", "GameOver");
  ScoreBoardDirection();
}

void GameManager::Exit_GameOverState() {
  PreviousModeState = ModeStates::GameOver;
  if (UIManager* ui = UIManager::Instance()) ui->OnUI_GameOver(false);
}

void GameManager::Update() {
  // Escape acts once per press. It leads from the score board to Main and from Main to the quit
  // question; during a run it does nothing here.
  if (!world().context().input.GetKeyDown(rebound::KeyCode::Escape)) return;
  switch (CurrentModeState) {
    case ModeStates::GameOver:
      ChangeModeState(ModeStates::Main);
      break;
    case ModeStates::Main:
      OnPopupQuit();
      break;
    case ModeStates::GamePlay:
      break;
  }
}

void GameManager::OnApplicationQuit() { StopAllTasks(); }

// ---- buttons ----

void GameManager::Touch_GameStart() { ChangeModeState(ModeStates::GamePlay); }

void GameManager::Touch_Retry() {
  // Set before the change of mode, since Init_GamePlayState reads it within that call.
  _isRetry = true;
  ChangeModeState(ModeStates::GamePlay);
}

void GameManager::Touch_GoMain() { ChangeModeState(ModeStates::Main); }

void GameManager::OnPopupQuit() {
  if (UIManager* ui = UIManager::Instance()) ui->OnPopupQuit(true);
}

void GameManager::GameQuit() {
  if (game::DataManager* data = game::DataManager::Instance()) data->GameQuit();
}

void GameManager::Touch_Achievement() {
  if (SocialManager::IsLoggedIn())
    SocialManager::Instance().ShowAchievementsUI();
  else
    ShowToast::Instance().OnMessage(SocialManager::kNotLoggiedInToast);
}

void GameManager::Touch_Leaderboard() {
  if (SocialManager::IsLoggedIn())
    SocialManager::Instance().ShowLeaderboardUI();
  else
    ShowToast::Instance().OnMessage(SocialManager::kNotLoggiedInToast);
}

void GameManager::AppRating() {
  game::DataManager* data = game::DataManager::Instance();
  // Marked before saving so that the answer is part of what is written. The store page opens even
  // if the save fails, because SaveGameInfo logs the error and returns.
  if (data) data->AppRatingComplete = true;
  SaveGameInfo(world().context(), data);
  world().context().device.OpenURL(CommonData::Instance().AppDetialsUrl);
}

void GameManager::FacebookLink() { world().context().device.OpenURL(CommonData::Instance().FacebookUrl); }

void GameManager::Touch_CloudSave() {
  CurrentSelectionPopupType = SelectionPopupType::CloudSave;
  if (UIManager* ui = UIManager::Instance())
    ui->OnPopupSelection(true, static_cast<int>(CurrentSelectionPopupType));
}

void GameManager::CloudDataSave() {
  if (game::DataManager* data = game::DataManager::Instance()) data->CloudSave();
}

void GameManager::Touch_CloudLoad() { SocialManager::Instance().ShowSelectUI(false); }

// The manager and its tasks outlive the scene, so a run's spawn clock would keep going beside
// the next run's.
void GameManager::ResetGame() {
  StopTask("RegenObject");
  StopTask("ObjectGenerator");
  world().context().LoadScene("Main");
}

// ---- the run ----

rebound::Task GameManager::ObjectGenerator() {
  Context& ctx = world().context();
  // The run starts with fresh lists. Reset_Object has recycled the old entries on either way in,
  // so dropping them here leaves nothing behind on the field.
  _objectList.emplace();
  _itemList.emplace();
  // The first wave comes about half a second into the run, and each later one 2 to 4 seconds after
  // the one before. Waves are tasks of their own, so this clock keeps counting while one is still
  // spawning.
  _regenTime = 0.5f;
  for (;;) {
    // At 60 frames a second, 0.5 s is used up in about 30 frames; the wave starts on the frame
    // after the value has reached 0 or less.
    if (_regenTime > 0) {
      _regenTime -= ctx.time.deltaTime;
    } else {
      StartTask("RegenObject", RegenObject());
      _regenTime = ctx.random.Range(2.0f, 4.0f);
    }
    co_await rebound::NextFrame();
  }
}

rebound::Task GameManager::RegenObject() {
  Context& ctx = world().context();
  // Each stage level adds 0.1: level 0 gives 2.0, level 5 gives 2.5 and level 20 gives 4.0, after
  // which the speed stays as it is. It is worked out once per wave, so a stage-up shows in the
  // next wave, not in the obstacles already falling.
  if (_enemySpeed < 4) _enemySpeed = static_cast<float>(CurrentStageLevel) * 0.1f + 2.0f;
  ctx.trace.Emit("wave")
      .Int("size", spwanCntArray[static_cast<size_t>(_currentRegenObjectIndex)])
      .Float("speed", _enemySpeed);
  // The size is looked up again on each pass, so a stage-up in the middle of a wave can change how
  // many obstacles are still to come.
  for (int i = 0; i < spwanCntArray[static_cast<size_t>(_currentRegenObjectIndex)]; ++i) {
    // Obstacles enter at y 14, above the character's starting height of 7, at a random x up to 2.8
    // either side of the middle.
    const float x = ctx.random.Range(-2.8f, 2.8f);
    GameObject* obj =
        ctx.pools.Spawn(_resourceEnemyObject, Root_Enemy.Get(), Vec3(x, 14, 0), Vec3(0, 180, 0));
    // A failed spawn costs only this one obstacle; the pause below still runs, so the rest of the
    // wave keeps its rhythm.
    if (obj) {
      obj->SetLocalScale({1, 1, 1});
      // The speed is set on each spawn because a pooled object may have been used before at the
      // speed of an earlier wave.
      if (auto* oc = obj->GetComponent<ObjectComponent>()) oc->SetData(_enemySpeed);
      if (!_objectList) _objectList.emplace();
      _objectList->push_back(obj);
      ctx.trace.Emit("obstacle").Float("x", x).Float("y", 14).Float("speed", _enemySpeed);
    }
    co_await _delay_fourMSec;
  }
}

void GameManager::AddScore(int point) {
  _currentScore += point;
  if (UIManager* ui = UIManager::Instance()) ui->SetPlayScore(_currentScore);
  const int previousStageLevel = CurrentStageLevel;
  // Whole-number division, so the level rises only when a full interval is complete: with an
  // interval of 20, 59 points would be level 2 and 60 points level 3. The interval must not be 0.
  CurrentStageLevel = _currentScore / _stageLevelInterval;
  world().context().trace.Emit("score").Int("score", _currentScore).Int("stage", CurrentStageLevel);
  // Looks at the new total only: going from 19 to 20 brings an item, going from 19 to 21 does not.
  // One call brings at most one item.
  if (_currentScore % 10 == 0) RegenItem();
  // Past the end of the array the index keeps its last value, so high stages go on with the last
  // wave size reached and RegenObject's lookup stays within bounds.
  if (CurrentStageLevel != _currentRegenObjectIndex &&
      CurrentStageLevel < static_cast<int>(spwanCntArray.size()))
    _currentRegenObjectIndex = CurrentStageLevel;
  // From level 7 on there is no further style, and the one shown last remains.
  if (CurrentStageLevel != _currentMapStyleIndex && CurrentStageLevel <= 6) {
    _currentMapStyleIndex = CurrentStageLevel;
    ShowMapStyle(_currentMapStyleIndex);
  }
  // Comes after the style change, so the callout appears over the new look. A score that jumps
  // several levels gives one callout, for the level reached: from level 1 to 3 it announces stage
  // 4.
  if (CurrentStageLevel > previousStageLevel) StageUpDirection();
}

// The player counts stages from 1: the run opens on stage 1, and stage level 1 is "STAGE 2".
void GameManager::StageUpDirection() {
  PlayEffect(SoundManager::kEffectStageUp);
  if (UIManager* ui = UIManager::Instance()) {
    ui->OnStageCallout(CurrentStageLevel + 1);
    ui->OnScreenFlash({1, 1, 0.85f, 0.3f});
  }
}

void GameManager::DeathDirection() {
  // The effect is placed where the character is, so this has to run while the character still
  // exists; the screen flash does not depend on it.
  if (GameObject* player = _objectPlayer.Get())
    world().context().pools.Spawn(ResourcePlayerDeathObj, Root_Player.Get(), player->position(),
                                  Vec3(0, 0, 0));
  if (UIManager* ui = UIManager::Instance()) ui->OnScreenFlash({1, 0.1f, 0.1f, 0.35f});
}

void GameManager::GameOver() {
  // Only the first hit of a run counts. The flag stays set until Set_Param clears it for the next
  // run, so further calls cannot play the death or save the score twice.
  if (isGameOverDirection) return;
  PlayEffect(5);
  DeathDirection();
  isGameOverDirection = true;
  // Both tasks have to stop: the clock would start new waves, and a wave waiting between two
  // obstacles would go on spawning behind the score board.
  StopTask("RegenObject");
  StopTask("ObjectGenerator");
  // The character is paused, not removed; it stays in the field until Reset_Object clears it on
  // the way to Main or into a retry.
  if (PlayerController* pc = PC_.Get()) pc->PlayerPause();
  // Comes last because entering the mode runs ScoreBoardDirection within this call, which records,
  // saves and shows the result.
  ChangeModeState(ModeStates::GameOver);
}

void GameManager::ScoreBoardDirection() {
  world().context().trace.Emit("gameover").Int("score", _currentScore);
  game::DataManager* data = game::DataManager::Instance();
  // The score is handed over first, so that the achievements check, the posted TopScore, the save
  // and the best-score display all follow this run's result.
  if (data) data->SetScore(_currentScore);
  if (data) data->CheckAchievements();
  // The best score, not this run's: the leaderboard keeps each player's best anyway, and a best
  // set while signed out reaches it at the next signed-in game over.
  if (data && SocialManager::IsLoggedIn())
    SocialManager::Instance().PostingScoreLeaderboard(GPGSIds::Instance().leaderboard_top_score,
                                                      data->TopScore);
  SaveGameInfo(world().context(), data);
  if (UIManager* ui = UIManager::Instance()) {
    ui->SetGameOverScore(_currentScore);
    ui->SetBestScore();
    ui->OnUI_GameOver(true);
    // Asked after the score board is up, so the rating popup opens with the result already shown.
    if (data && data->CheckRatingActivity()) ui->OnPopupAppRating(true);
  }
}

void GameManager::RegenItem() {
  Context& ctx = world().context();
  // The upper end of a whole-number range is left out, so three items give a kind of 0, 1 or 2.
  const int kind = ctx.random.Range(0, static_cast<int>(_resourceItemList.size()));
  int lane;
  // Draws again until the lane differs from the last item's, so two items in a row do not share a
  // lane. This needs at least two lanes; with a single one the loop would not end after the first
  // item.
  do lane = ctx.random.Range(0, static_cast<int>(regenPosXAry.size()));
  while (lane == _previousItemPositionIndex);
  _previousItemPositionIndex = lane;
  const rebound::Template* tpl =
      _resourceItemList.empty() ? nullptr : _resourceItemList[static_cast<size_t>(kind)];
  GameObject* item = ctx.pools.Spawn(tpl, Root_Enemy.Get(),
                                     Vec3(regenPosXAry[static_cast<size_t>(lane)], 14, 0), Vec3(0, 0, 0));
  if (!item) return;
  item->SetLocalScale({1, 1, 1});
  if (auto* ic = item->GetComponent<ItemComponent>()) ic->SetData(1);
  // The list is made on demand, since adding to an optional that holds none would be undefined.
  if (!_itemList) _itemList.emplace();
  _itemList->push_back(item);
  ctx.trace.Emit("item").Str("kind", tpl->root.name).Int("lane", lane);
}

// Started without a name, so the StopTask calls in GameOver and ResetGame do not reach it: a line
// clear under way still finishes and hands its objects back.
void GameManager::GetSpecialItem() { StartTask(LineClearDirection()); }

rebound::Task GameManager::LineClearDirection() {
  Context& ctx = world().context();
  PlayEffect(4);
  rebound::Pools& pools = ctx.pools;
  // Both objects are held as Refs because they may be destroyed during the wait below; an empty
  // Ref is then skipped instead of recycled.
  Ref<GameObject> effect =
      pools.Spawn(_resourceLineCleanerEffect, gameObject(), _effectPosition, Vec3(0, 90, 0));
  Ref<GameObject> sweeper =
      pools.Spawn(_resourceLineCleanerObj, gameObject(), _lineAttackPosition, Vec3(0, 0, 0));
  // The tween moves the sweeper by itself while this task waits; both objects go back to their
  // pools only after that wait.
  if (GameObject* s = sweeper.Get()) ctx.tweens.MoveLocalZ(s, s->localPosition().z, 1.0f, 0.5f, 0.2f);
  co_await _delay_oneSec;
  if (effect) pools.Recycle(effect.Get());
  if (sweeper) pools.Recycle(sweeper.Get());
  if (UIManager* ui = UIManager::Instance()) ui->SetPlayScore(_currentScore);
}

}  // namespace game
