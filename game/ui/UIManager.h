// Every screen and popup of the main scene: builds them from "UI/UI_Root" and
// "UI/UI_PlayScoreBoard", binds one click handler to every touchable control, routes a touch by
// the control's name to the game action it stands for, switches screens with the mode, writes
// the score labels and popup texts (the score board says "NEW BEST" for a run that set the best
// score), and keeps the mute icons in step with the stored setting.
// It holds no game logic: GameManager, SoundManager and DataManager carry out the actions.
#pragma once
#include <array>
#include <string>

#include "engine/base/Ref.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/ui/Widgets.h"
#include "game/core/Singleton.h"

namespace game {

class UIManager : public Singleton::SB<UIManager> {
 public:
  enum class buttonType { MAIN_PLAY = 0, GAMEOVER_RESTART = 1 };
  // GameManager::SelectionPopupType::CloudSave, as the integer the popup is asked with.
  static constexpr int kSelectionCloudSave = 1;

  void Initialize();
  void Init_UI();
  void SetButton();
  void SetUIActivity();

  void OnTouch(rebound::GameObject* go);
  void OnTouch(buttonType type);

  void OnUI_Info(bool state);
  void OnUI_Main(bool state);
  void OnUI_GamePlay(bool state);
  void OnUI_GameOver(bool state);

  void SetBestScore();
  void SetPlayScore(int score);
  // The score board's score, and its "NEW BEST" mark when the store took the score as a record.
  void SetGameOverScore(int score);

  void ChangeSoundMute();
  void SetSoundIcon();

  void OnPopupCredits(bool state);
  void OnPopupQuit(bool state);
  void OnPopupAppRating(bool state);
  // An empty desc clears the message.
  void OnPopupAlert(bool state, const std::string& desc);
  void OnPopupSelection(bool state, int type);

  // The run's callouts over the field (from "UI/UI_RunEvents"): "STAGE N" for about a second as a
  // stage level rises, popping in and fading out (gone at once when the run's screen closes); and
  // a flash of the whole screen in `color` fading out over a third of a second, under the board
  // and the popups.
  static constexpr float kStageCalloutSeconds = 1.1f;
  static constexpr float kScreenFlashSeconds = 0.35f;
  void OnStageCallout(int stage);
  void OnScreenFlash(rebound::Color color);
  rebound::Task StageCalloutDirection();
  rebound::Task ScreenFlashDirection(rebound::Color color);

  bool isInitialized = false;

  // Read by tests and the game's own checks; the scene owns the objects.
  rebound::GameObject* root_UI() const { return _root_UI.Get(); }
  rebound::GameObject* root_UI_PlayScoreBoard() const { return _root_UI_PlayScoreBoard.Get(); }
  rebound::GameObject* root_Info() const { return _root_Info.Get(); }
  rebound::GameObject* root_Main() const { return _root_Main.Get(); }
  rebound::GameObject* root_GamePlay() const { return _root_GamePlay.Get(); }
  rebound::GameObject* root_GameOver() const { return _root_GameOver.Get(); }
  rebound::GameObject* popup_credits() const { return _popup_credits.Get(); }
  rebound::GameObject* popup_quit() const { return _popup_quit.Get(); }
  rebound::GameObject* popup_alert() const { return _popup_alert.Get(); }
  rebound::GameObject* popup_appRating() const { return _popup_appRating.Get(); }
  rebound::GameObject* popup_selection() const { return _popup_selection.Get(); }
  rebound::GameObject* gameover_newBest() const { return _gameover_newBest.Get(); }
  rebound::Sprite* main_soundMute_icon() const { return _main_soundMute_icon.Get(); }
  rebound::Sprite* gameover_soundMute_icon() const { return _gameover_soundMute_icon.Get(); }
  rebound::Label* label_popupSelection_desc() const { return _label_popupSelection_desc.Get(); }
  rebound::Label* label_Info_topScore() const { return _label_Info_topScore.Get(); }
  rebound::Label* label_GamePlay_score() const { return _label_GamePlay_score.Get(); }
  rebound::Label* label_GameOver_score() const { return _label_GameOver_score.Get(); }
  rebound::Label* label_popup_Alert_desc() const { return _label_popup_Alert_desc.Get(); }
  rebound::GameObject* stageCallout() const { return _stageCallout.Get(); }
  rebound::Label* label_stageCallout() const { return _stageCalloutLabels[1].label.Get(); }
  rebound::Sprite* screenFlash() const { return _screenFlash.Get(); }

 private:
  rebound::Ref<rebound::GameObject> _root_UI;
  rebound::Ref<rebound::GameObject> _root_UI_PlayScoreBoard;
  rebound::Ref<rebound::GameObject> _root_Info;
  rebound::Ref<rebound::GameObject> _root_Main;
  rebound::Ref<rebound::GameObject> _root_GamePlay;
  rebound::Ref<rebound::GameObject> _root_GameOver;
  rebound::Ref<rebound::GameObject> _popup_credits;
  rebound::Ref<rebound::GameObject> _popup_quit;
  rebound::Ref<rebound::GameObject> _popup_alert;
  rebound::Ref<rebound::GameObject> _popup_appRating;
  rebound::Ref<rebound::GameObject> _popup_selection;
  rebound::Ref<rebound::GameObject> _gameover_newBest;
  rebound::Ref<rebound::Sprite> _main_soundMute_icon;
  rebound::Ref<rebound::Sprite> _gameover_soundMute_icon;
  rebound::Ref<rebound::Label> _label_popupSelection_desc;
  rebound::Ref<rebound::Label> _label_Info_topScore;
  rebound::Ref<rebound::Label> _label_GamePlay_score;
  rebound::Ref<rebound::Label> _label_GameOver_score;
  rebound::Ref<rebound::Label> _label_popup_Alert_desc;
  rebound::Ref<rebound::GameObject> _root_UI_RunEvents;
  rebound::Ref<rebound::GameObject> _stageCallout;
  // Its shadow and its text, each with the size and opacity the template gives it.
  struct CalloutLabel {
    rebound::Ref<rebound::Label> label;
    float fontSize = 0, alpha = 1;
  };
  std::array<CalloutLabel, 2> _stageCalloutLabels;
  rebound::Ref<rebound::Sprite> _screenFlash;
};

}  // namespace game
