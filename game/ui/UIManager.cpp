/*
 * Builds the game's screens from three templates, switches them on and off, fills in their texts
 * and turns clicks into actions. Initialize sets this up in a fixed order: Init_UI creates and
 * looks up the objects, SetButton attaches the click handlers, and SetUIActivity leaves the main
 * screen showing. A click arrives in OnTouch, which picks the action by the object's name and
 * carries it out here or hands it to GameManager. The stage callout and the screen flash are named
 * tasks that animate over several frames; a new request stops the running one first.
 */
#include "game/ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Resources.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/data/DataManager.h"

namespace game {

using rebound::Context;
using rebound::GameObject;
using rebound::Label;
using rebound::Ref;
using rebound::Sprite;

namespace {

// A missing parent was already reported (its template or its own path), so only the first
// broken link of a chain is logged, not every path below it.
GameObject* Lookup(GameObject* under, std::string_view path) {
  if (!under) return nullptr;
  GameObject* found = under->Find(path);
  if (!found)
    under->world().context().log.Error("UIManager: no \"" + std::string(path) + "\" under \"" +
                                       under->name() + "\"");
  return found;
}

// An object that exists without a T gets its own log line. When the object itself is missing,
// Lookup has dealt with it, so go is tested again to avoid a second message.
template <class T>
T* LookupComponent(GameObject* under, std::string_view path) {
  GameObject* go = Lookup(under, path);
  T* c = go ? go->GetComponent<T>() : nullptr;
  if (go && !c)
    go->world().context().log.Error("UIManager: \"" + std::string(path) + "\" has the wrong widget");
  return c;
}

// Accepts null, so an object missing from a template costs only itself and the other screens keep
// working.
void Show(GameObject* go, bool state) {
  if (go) go->SetActive(state);
}

void SetText(Label* label, int value) {
  if (label) label->text = std::to_string(value);
}

// A game action, carried out by GameManager (nothing when it is already gone at shutdown).
template <class Fn>
void Game(Fn&& fn) {
  if (GameManager* gm = GameManager::Instance()) fn(*gm);
}

// The store raises file errors; a mute toggle that cannot be written keeps the new setting in
// memory and the next save tries again.
void SaveGameInfo(game::DataManager& data) {
  try {
    data.Save_GameInfo();
  } catch (const std::exception& e) {
    data.world().context().log.Error(std::string("UIManager: saving the game info failed: ") + e.what());
  }
}

// The popup kind as the int that OnPopupSelection takes, or 0 without a GameManager. Its callers
// are closing the popup, and then the type is not looked at.
int CurrentSelectionType() {
  const GameManager* gm = GameManager::Instance();
  return gm ? static_cast<int>(gm->CurrentSelectionPopupType) : 0;
}

}  // namespace

void UIManager::Initialize() {
  // A second run would instantiate the templates again and replace the references to the first
  // set.
  if (isInitialized) return;
  Init_UI();
  // Has to stand between its neighbours: it collects active touch areas only, Init_UI has just
  // switched the screens on, and SetUIActivity is about to hide them.
  SetButton();
  SetUIActivity();
  isInitialized = true;
  // Off Android the alert popup tells the player too: the toast there is brief, and without a
  // toast service it shows nothing. It tells of a save file that could not be read, or of a first
  // save at boot that could not be written.
  game::DataManager* data = game::DataManager::Instance();
  if (data && !world().context().device.isAndroid()) {
    // There is one alert popup with one text, so a load problem takes precedence when both
    // problems are set.
    if (!data->LoadProblem.empty())
      OnPopupAlert(true, data->LoadAlert);
    else if (!data->SaveProblem.empty())
      OnPopupAlert(true, game::DataManager::kSaveFailedMessage);
  }
}

void UIManager::Init_UI() {
  Context& ctx = world().context();
  GameObject* self = gameObject();

  _root_UI = rebound::Instantiate(ctx.world, ctx.resources.LoadTemplate("UI/UI_Root"), self);
  GameObject* root = _root_UI.Get();
  if (!root) ctx.log.Error("UIManager: the template UI/UI_Root did not load");

  _root_Info = Lookup(root, "Info");
  _label_Info_topScore = LookupComponent<Label>(_root_Info.Get(), "Best_Score/label_score");

  _root_Main = Lookup(root, "Main");
  // Switched on whatever state the template left it in, like the game over screen and the popups
  // below, so that SetButton finds the touch areas inside. SetUIActivity sets the real opening
  // state afterwards.
  Show(_root_Main.Get(), true);

  _root_GamePlay = Lookup(root, "GamePlay");

  _root_GameOver = Lookup(root, "GameOver");
  _label_GameOver_score = LookupComponent<Label>(_root_GameOver.Get(), "Info_Score/label_score");
  _gameover_newBest = Lookup(_root_GameOver.Get(), "NewBest");
  Show(_root_GameOver.Get(), true);

  _main_soundMute_icon = LookupComponent<Sprite>(_root_Main.Get(), "Button_groups_01/button_soundMute/icon");
  _gameover_soundMute_icon =
      LookupComponent<Sprite>(_root_GameOver.Get(), "Button_groups_02/button_soundMute/icon");
  // Comes after both icon lookups, because it tints whichever icons are known. Without a
  // DataManager at this point they keep the template's colour.
  SetSoundIcon();

  _popup_credits = Lookup(root, "Popup_Credits");
  Show(_popup_credits.Get(), true);
  _popup_quit = Lookup(root, "Popup_Quit");
  Show(_popup_quit.Get(), true);
  _popup_alert = Lookup(root, "Popup_Alert");
  Show(_popup_alert.Get(), true);
  _label_popup_Alert_desc = LookupComponent<Label>(_popup_alert.Get(), "desc");
  _popup_appRating = Lookup(root, "Popup_AppRating");
  Show(_popup_appRating.Get(), true);
  _popup_selection = Lookup(root, "Popup_Selection");
  Show(_popup_selection.Get(), true);
  _label_popupSelection_desc = LookupComponent<Label>(_popup_selection.Get(), "desc");

  // The in-play score is painted on the playfield's floor (its canvas draws at the scene's queue
  // 2000, the floor's materials at 1000), so obstacles and items falling through its digits stay
  // in sight over them.
  _root_UI_PlayScoreBoard =
      rebound::Instantiate(ctx.world, ctx.resources.LoadTemplate("UI/UI_PlayScoreBoard"), self);
  if (!_root_UI_PlayScoreBoard) ctx.log.Error("UIManager: the template UI/UI_PlayScoreBoard did not load");
  _label_GamePlay_score = LookupComponent<Label>(_root_UI_PlayScoreBoard.Get(), "label_score");

  _root_UI_RunEvents = rebound::Instantiate(ctx.world, ctx.resources.LoadTemplate("UI/UI_RunEvents"), self);
  if (!_root_UI_RunEvents) ctx.log.Error("UIManager: the template UI/UI_RunEvents did not load");
  _stageCallout = Lookup(_root_UI_RunEvents.Get(), "stage");
  const char* calloutLabels[] = {"shadow", "text"};
  // Keeps each label's template size and alpha as the base for the callout, which overwrites both
  // while it runs. The array must not have more entries than calloutLabels has names. A missing
  // label leaves a null entry, which the animation skips.
  for (size_t i = 0; i < _stageCalloutLabels.size(); ++i) {
    Label* l = LookupComponent<Label>(_stageCallout.Get(), calloutLabels[i]);
    _stageCalloutLabels[i] = {l, l ? l->fontSize : 0, l ? l->color.a : 1};
  }
  _screenFlash = LookupComponent<Sprite>(_root_UI_RunEvents.Get(), "flash");
}

// Covers the UI_Root tree only; the score board and the run events are separate templates and get
// no handler here.
void UIManager::SetButton() {
  GameObject* root = _root_UI.Get();
  if (!root) return;
  std::vector<rebound::TouchArea*> areas;
  root->GetComponentsInChildren(areas, false);  // active objects only, the root included
  // The handlers outlive this call, so they hold a Ref and check it on each click instead of
  // keeping a bare pointer to the manager.
  const rebound::Ref<UIManager> self(this);
  for (rebound::TouchArea* area : areas) {
    rebound::ClickListener::Get(area->gameObject())->onClick = [self](GameObject* go) {
      if (UIManager* m = self.Get()) m->OnTouch(go);
    };
  }
}

// The score board, the callout and the flash are hidden one by one because they are not under
// UI_Root, so hiding its screens would not reach them.
void UIManager::SetUIActivity() {
  Show(_root_Info.Get(), false);
  Show(_root_Main.Get(), true);
  Show(_root_GamePlay.Get(), false);
  Show(_root_GameOver.Get(), false);
  Show(_popup_credits.Get(), false);
  Show(_popup_quit.Get(), false);
  Show(_popup_alert.Get(), false);
  Show(_popup_appRating.Get(), false);
  Show(_popup_selection.Get(), false);
  Show(_root_UI_PlayScoreBoard.Get(), false);
  Show(_stageCallout.Get(), false);
  if (Sprite* flash = _screenFlash.Get()) Show(flash->gameObject(), false);
}

void UIManager::OnTouch(GameObject* go) {
  if (!go) return;
  // The table holds plain template names, so the suffix of an instantiated copy has to go before
  // comparing. Renaming a button in a template without changing its entry here sends its click to
  // the log line at the end.
  const std::string name = rebound::WithoutCloneSuffix(go->name());
  struct Entry {
    const char* name;
    void (*action)(UIManager&);
  };
  // The actions are plain function pointers, so the lambdas capture nothing and receive the
  // manager as an argument; that lets one static table serve every call. The mute button has the
  // same name on the main and game over screens, so one entry handles both.
  static const Entry kTable[] = {
      {"button_start", [](UIManager&) { Game([](GameManager& g) { g.Touch_GameStart(); }); }},
      {"button_retry", [](UIManager&) { Game([](GameManager& g) { g.Touch_Retry(); }); }},
      {"button_goMain", [](UIManager&) { Game([](GameManager& g) { g.Touch_GoMain(); }); }},
      {"button_soundMute", [](UIManager& m) { m.ChangeSoundMute(); }},
      {"button_credits", [](UIManager& m) { m.OnPopupCredits(true); }},
      {"cover_credits", [](UIManager& m) { m.OnPopupCredits(false); }},
      {"button_exit", [](UIManager&) { Game([](GameManager& g) { g.OnPopupQuit(); }); }},
      {"button_continue", [](UIManager& m) { m.OnPopupQuit(false); }},
      {"button_quit", [](UIManager&) { Game([](GameManager& g) { g.GameQuit(); }); }},
      {"button_alertConfirm", [](UIManager& m) { m.OnPopupAlert(false, {}); }},
      // The question stays up: the player returns from the store to it and closes it with "no".
      {"button_appRatingYes", [](UIManager&) { Game([](GameManager& g) { g.AppRating(); }); }},
      {"button_appRatingNo", [](UIManager& m) { m.OnPopupAppRating(false); }},
      {"button_achievement", [](UIManager&) { Game([](GameManager& g) { g.Touch_Achievement(); }); }},
      {"button_leaderboard", [](UIManager&) { Game([](GameManager& g) { g.Touch_Leaderboard(); }); }},
      {"button_facebook", [](UIManager&) { Game([](GameManager& g) { g.FacebookLink(); }); }},
      {"button_cloudSave", [](UIManager&) { Game([](GameManager& g) { g.Touch_CloudSave(); }); }},
      {"button_cloudLoad", [](UIManager&) { Game([](GameManager& g) { g.Touch_CloudLoad(); }); }},
      {"button_selectionYes",
       [](UIManager& m) {
         // This only hides the popup and leaves GameManager's CurrentSelectionPopupType alone, so
         // the check below still sees which question was answered. For a type other than
         // CloudSave, yes just closes the popup.
         m.OnPopupSelection(false, CurrentSelectionType());
         Game([](GameManager& g) {
           if (g.CurrentSelectionPopupType == GameManager::SelectionPopupType::CloudSave) g.CloudDataSave();
         });
       }},
      {"button_selectionNo", [](UIManager& m) { m.OnPopupSelection(false, CurrentSelectionType()); }},
  };
  for (const Entry& e : kTable)
    if (name == e.name) {
      e.action(*this);
      return;
    }
  world().context().log.Info(" >> UIManager - default :::: " + name);
}

void UIManager::OnTouch(buttonType type) {
  switch (type) {
    case buttonType::MAIN_PLAY:
      Game([](GameManager& g) { g.Touch_GameStart(); });
      break;
    case buttonType::GAMEOVER_RESTART:
      Game([](GameManager& g) { g.Touch_GoMain(); });
      break;
  }
}

void UIManager::OnUI_Info(bool state) { Show(_root_Info.Get(), state); }
void UIManager::OnUI_Main(bool state) { Show(_root_Main.Get(), state); }
// The in-play score and the GamePlay screen come from different templates, so they are switched
// together here.
void UIManager::OnUI_GamePlay(bool state) {
  Show(_root_UI_PlayScoreBoard.Get(), state);
  Show(_root_GamePlay.Get(), state);
  // The callout lives in a third template and runs on its own timer. Without this, one started
  // just before the end of play would stay up over the next screen.
  if (!state) {
    StopTask("StageCalloutDirection");
    Show(_stageCallout.Get(), false);
  }
}
void UIManager::OnUI_GameOver(bool state) { Show(_root_GameOver.Get(), state); }

void UIManager::SetBestScore() {
  if (const game::DataManager* data = game::DataManager::Instance())
    SetText(_label_Info_topScore.Get(), data->TopScore);
}
void UIManager::SetPlayScore(int score) { SetText(_label_GamePlay_score.Get(), score); }
// NewRecord is read at the moment of the call, so it must be up to date before the score is set
// here.
void UIManager::SetGameOverScore(int score) {
  SetText(_label_GameOver_score.Get(), score);
  const game::DataManager* data = game::DataManager::Instance();
  Show(_gameover_newBest.Get(), data && data->NewRecord);
}

// At shutdown the store may already be gone: then there is no setting to toggle or show.
void UIManager::ChangeSoundMute() {
  game::DataManager* data = game::DataManager::Instance();
  if (!data) return;
  data->SoundMute = !data->SoundMute;
  // A failed write is caught and logged inside, so the sound and the icons below still follow the
  // new setting.
  SaveGameInfo(*data);
  if (SoundManager* sound = SoundManager::Instance()) sound->SetSoundMute(data->SoundMute);
  SetSoundIcon();
}

// White leaves the icon's own colours and the half grey darkens them when muted. Both screens'
// icons are tinted together, so the hidden one is already right when its screen appears.
void UIManager::SetSoundIcon() {
  const game::DataManager* data = game::DataManager::Instance();
  if (!data) return;
  const rebound::Color tint =
      data->SoundMute ? rebound::Color{0.5f, 0.5f, 0.5f, 1} : rebound::Color{1, 1, 1, 1};
  if (Sprite* s = _main_soundMute_icon.Get()) s->color = tint;
  if (Sprite* s = _gameover_soundMute_icon.Get()) s->color = tint;
}

void UIManager::OnPopupCredits(bool state) { Show(_popup_credits.Get(), state); }
void UIManager::OnPopupQuit(bool state) { Show(_popup_quit.Get(), state); }
void UIManager::OnPopupAppRating(bool state) { Show(_popup_appRating.Get(), state); }

// The text is replaced on closing too: button_alertConfirm passes an empty one, which clears the
// old message.
void UIManager::OnPopupAlert(bool state, const std::string& desc) {
  if (Label* l = _label_popup_Alert_desc.Get()) l->text = desc;
  Show(_popup_alert.Get(), state);
}

// The type matters only while opening, and a type other than kSelectionCloudSave keeps the text
// the label already has.
void UIManager::OnPopupSelection(bool state, int type) {
  if (state && type == kSelectionCloudSave)
    if (Label* l = _label_popupSelection_desc.Get()) l->text = "SAVE THE DATA?";
  Show(_popup_selection.Get(), state);
}

void UIManager::OnStageCallout(int stage) {
  for (const CalloutLabel& c : _stageCalloutLabels)
    if (Label* l = c.label.Get()) l->text = "STAGE " + std::to_string(stage);
  // Two running copies would write different sizes and alphas to the same labels, so the old one
  // ends first. If stage 3 arrives during the callout of stage 2, both labels change to "STAGE 3"
  // and the timing starts again from 0.
  StopTask("StageCalloutDirection");
  StartTask("StageCalloutDirection", StageCalloutDirection());
}

rebound::Task UIManager::StageCalloutDirection() {
  // Held by reference, so deltaTime read after each wait is the new frame's step, not the one from
  // the start.
  const rebound::Time& time = world().context().time;
  Show(_stageCallout.Get(), true);
  constexpr float kPopSeconds = 0.15f, kFadeSeconds = 0.3f;
  for (float t = 0; t < kStageCalloutSeconds; t += time.deltaTime) {
    // In at 1.3 times its size, settling in its first 0.15 s; out fading over its last 0.3 s.
    const float size = t < kPopSeconds ? 1.3f - 0.3f * t / kPopSeconds : 1.0f;
    // With 0.15 s left this is 0.15 / 0.3 = 0.5, half the label's own alpha. Before the last 0.3 s
    // the ratio is above 1 and the clamp holds it at 1.
    const float opacity = std::clamp((kStageCalloutSeconds - t) / kFadeSeconds, 0.0f, 1.0f);
    for (const CalloutLabel& c : _stageCalloutLabels)
      if (Label* l = c.label.Get()) {
        // Computed from the stored size, not the current one, so the scaling does not build up
        // over frames or restarts. A label of size 40 at t = 0.075 gets 1.3 - 0.15 = 1.15 times
        // that, which is 46.
        l->fontSize = std::round(c.fontSize * size);
        l->color.a = c.alpha * opacity;
      }
    co_await rebound::NextFrame();
  }
  // The labels keep their last faded values while hidden; the next callout sets size and alpha
  // again before its first wait.
  Show(_stageCallout.Get(), false);
}

void UIManager::OnScreenFlash(rebound::Color color) {
  StopTask("ScreenFlashDirection");
  StartTask("ScreenFlashDirection", ScreenFlashDirection(color));
}

// The colour is taken by value because the task goes on over later frames, after the caller's own
// colour may be gone.
rebound::Task UIManager::ScreenFlashDirection(rebound::Color color) {
  const rebound::Time& time = world().context().time;
  Sprite* flash = _screenFlash.Get();
  if (!flash) co_return;
  // The sprite can go away during a wait, so the loop and the final hide test this Ref instead of
  // using the bare pointer again.
  const Ref<Sprite> sprite = flash;
  Show(flash->gameObject(), true);
  for (float t = 0; t < kScreenFlashSeconds && sprite; t += time.deltaTime) {
    const float left = 1 - t / kScreenFlashSeconds;
    // Squaring makes the flash drop quickly and then trail off: halfway through, left is 0.5, so a
    // starting alpha of 0.8 has fallen to 0.8 * 0.25 = 0.2.
    sprite->color = {color.r, color.g, color.b, color.a * left * left};
    co_await rebound::NextFrame();
  }
  if (sprite) Show(sprite->gameObject(), false);
}

}  // namespace game
