// The central behaviour of the main scene: loads the gameplay resources once, builds the
// playfield, runs the three modes (title, run, score board) and the run itself (obstacle waves,
// items, scoring, the end of a run). Created on first access, on an object that survives scene
// changes; everything it builds hangs under that object.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/core/Material.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/FSM.h"
#include "game/core/Singleton.h"

namespace game {

class PlayerController;

class GameManager : public Singleton::SB<GameManager> {
 public:
  enum class ModeStates { Main = 0, GamePlay = 1, GameOver = 2 };
  enum class SelectionPopupType { CloudSave = 1 };

  class ModeState_Main : public FSM::FSMState<GameManager> {
   public:
    static ModeState_Main* Instance();
    void Enter(GameManager* e) override;
    void Execute(GameManager*) override {}
    void Exit(GameManager* e) override;
  };
  class ModeState_GamePlay : public FSM::FSMState<GameManager> {
   public:
    static ModeState_GamePlay* Instance();
    void Enter(GameManager* e) override;
    void Execute(GameManager*) override {}
    void Exit(GameManager* e) override;
  };
  class ModeState_GameOver : public FSM::FSMState<GameManager> {
   public:
    static ModeState_GameOver* Instance();
    void Enter(GameManager* e) override;
    void Execute(GameManager*) override {}
    void Exit(GameManager* e) override;
  };

  GameManager();

  // Start-up and modes.
  void Initialize();
  void ChangeModeState(ModeStates state);  // throws for a mode that is not mapped
  void Init_Resource();
  void Init_Object();
  void Init_FSM();
  void Set_Param();
  void Reset_Object();
  void SetPlayer();
  void Init_MainState();
  void Exit_MainState();
  void Init_GamePlayState();
  void Exit_GamePlayState();
  void Init_GameOverState();
  void Exit_GameOverState();

  // Buttons and other entries.
  void Touch_GameStart();
  void Touch_Retry();
  void Touch_GoMain();
  void OnPopupQuit();
  void GameQuit();
  void Touch_Achievement();
  void Touch_Leaderboard();
  void AppRating();
  void FacebookLink();
  void Touch_CloudSave();
  void CloudDataSave();
  void Touch_CloudLoad();
  void ResetGame();

  // The run.
  void AddScore(int point);
  void GameOver();
  void ScoreBoardDirection();
  void GetSpecialItem();
  void RegenItem();
  rebound::Task ObjectGenerator();
  rebound::Task RegenObject();
  rebound::Task LineClearDirection();
  // The run's events felt: a stage level rising (its sound, the "STAGE N" callout and a flash of
  // the field) and the character's end (a burst where it stops and a red flash). Sight and sound
  // only: neither draws on the random source or touches the play.
  void StageUpDirection();
  void DeathDirection();

  void Update() override;
  void OnApplicationQuit() override;

  // ---- fields, in declaration order ----
  std::unique_ptr<FSM::FiniteStateMachine<GameManager>> _modeFSM;
  std::map<ModeStates, FSM::FSMState<GameManager>*> _modeStates;
  ModeStates CurrentModeState = ModeStates::Main;
  ModeStates PreviousModeState = ModeStates::Main;
  rebound::Ref<rebound::GameObject> Root_Player;
  rebound::Ref<rebound::GameObject> Root_Environment;
  rebound::Ref<rebound::GameObject> Root_Enemy;
  rebound::Ref<rebound::MeshRenderer> _meshRenderer_mapPlane;
  rebound::Ref<rebound::MeshRenderer> _meshRenderer_mapTop;
  rebound::Ref<rebound::MeshRenderer> _meshRenderer_mapBottom;
  rebound::Ref<rebound::MeshRenderer> _meshRenderer_mapLeft;
  rebound::Ref<rebound::MeshRenderer> _meshRenderer_mapRight;
  const rebound::Template* _resourcePlayer = nullptr;
  const rebound::Template* _resourceEnemyObject = nullptr;
  const rebound::Template* ResourcePlayerAttackObj = nullptr;
  const rebound::Template* ResourcePlayerShieldObj = nullptr;
  const rebound::Template* _resourceLineCleanerObj = nullptr;
  const rebound::Template* _resourceLineCleanerEffect = nullptr;
  const rebound::Template* ResourceShieldBreakObj = nullptr;  // the burst of a shield giving way
  const rebound::Template* ResourcePlayerDeathObj = nullptr;  // the burst of the character's end
  std::vector<const rebound::Template*> _resourceItemList;
  std::vector<const rebound::Material*> _resourceMaterial_planeList;
  std::vector<const rebound::Material*> _resourceMaterial_MapTopList;
  std::vector<const rebound::Material*> _resourceMaterial_MapSideList;
  rebound::Ref<rebound::GameObject> _objectPlayer;
  std::optional<std::vector<rebound::Ref<rebound::GameObject>>> _objectList;
  std::optional<std::vector<rebound::Ref<rebound::GameObject>>> _itemList;
  rebound::Ref<PlayerController> PC_;  // `_PC`: a leading underscore before a capital is reserved in C++
  int CurrentStageLevel = 0;
  int _stageLevelInterval = 20;
  int _currentMapStyleIndex = 0;
  int _currentRegenObjectIndex = 0;
  int _currentScore = 0;
  bool _isRetry = false;
  SelectionPopupType CurrentSelectionPopupType = static_cast<SelectionPopupType>(0);
  bool _initialized = false;
  float _regenTime = 0;
  std::array<float, 6> regenPosXAry{-2.75f, -1.65f, -0.55f, 0.55f, 1.65f, 2.75f};
  std::array<int, 7> spwanCntArray{1, 1, 1, 2, 2, 3, 3};
  rebound::WaitForSeconds _delay_fourMSec{0.4f};
  rebound::WaitForSeconds _delay_oneSec{1.0f};
  static constexpr float kFirstEnemySpeed = 2;  // the fall speed every run starts with
  float _enemySpeed = kFirstEnemySpeed;
  rebound::Vec3 _effectPosition{-4.1f, 0.5f, -0.5f};
  rebound::Vec3 _lineAttackPosition{0, 0.5f, -1};
  int _previousItemPositionIndex = 99;
  bool isGameOverDirection = false;

 private:
  void ShowMapStyle(int style);
};

}  // namespace game
