#include "game/boot/LoadingScreenManager.h"

#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Resources.h"
#include "engine/ui/Widgets.h"

namespace game {

using rebound::Context;
using rebound::GameObject;

void LoadingScreenManager::Initialize() {
  if (isInitialized) return;
  Context& ctx = world().context();
  GameObject* root =
      rebound::Instantiate(ctx.world, ctx.resources.LoadTemplate("UI/UI_Loading"), gameObject());
  if (!root) ctx.log.Error("LoadingScreenManager: the template UI/UI_Loading did not load");
  _ui_loading_Root = root;
  if (root) {
    // The cover's touch areas answer every tap with nothing: a tap that lands on the cover is
    // used up there instead of reaching the control under it.
    std::vector<rebound::TouchArea*> areas;
    root->GetComponentsInChildren(areas, true);
    for (rebound::TouchArea* area : areas)
      rebound::ClickListener::Get(area->gameObject())->onClick = [](GameObject*) {};
    root->SetActive(false);
  }
  isInitialized = true;
}

void LoadingScreenManager::OnLoadingScreenCover(bool state) {
  GameObject* root = _ui_loading_Root.Get();
  if (!root) return;
  if (root->activeSelf() != state) world().context().trace.Emit("cover").Bool("on", state);
  root->SetActive(state);
}

bool LoadingScreenManager::IsCovering() const {
  const GameObject* root = _ui_loading_Root.Get();
  return root && root->activeInHierarchy();
}

}  // namespace game
