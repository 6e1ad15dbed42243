// The loading cover: one full-screen cover that any part of the game raises while it waits for
// something outside its control (the quit sequence, the saved-games chooser, an ad). It is drawn
// over every screen and takes every tap, so nothing under it can be reached until it is lowered.
// Showing is not counted: one hide undoes any number of shows.
#pragma once
#include "engine/base/Ref.h"
#include "engine/core/GameObject.h"
#include "game/core/Singleton.h"

namespace game {

class LoadingScreenManager : public Singleton::SB<LoadingScreenManager> {
 public:
  // Once only: builds the cover from "UI/UI_Loading" under the manager's object, hidden.
  void Initialize();
  void OnLoadingScreenCover(bool state);

  // True while the cover is up. Clicks by control name (scripted input) do not pass through a
  // hit test, so the game's click routing asks this before it hands one on.
  bool IsCovering() const;

  rebound::Ref<rebound::GameObject> _ui_loading_Root;
  bool isInitialized = false;
};

}  // namespace game
