#include "game/GameApp.h"

#include "engine/Components.h"
#include "engine/core/Context.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/boot/LoginManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameStarter.h"
#include "game/gameplay/Billboard.h"
#include "game/gameplay/EffectBurst.h"
#include "game/gameplay/ItemComponent.h"
#include "game/gameplay/LV0_RQChanger.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"

namespace game {

void RegisterGameComponents(rebound::ComponentRegistry& registry) {
  registry.Register<LoginManager>("LoginManager");
  registry.Register<GameStarter>("GameStarter");
  registry.Register<ObjectComponent>("ObjectComponent");
  registry.Register<ItemComponent>("ItemComponent");
  registry.Register<PlayerController>("PlayerController");
  registry.Register<Billboard>("Billboard");
  registry.Register<LV0_RQChanger>("LV0_RQChanger");
  registry.Register<EffectBurst>("EffectBurst");
}

void InstallGame(rebound::Context& ctx) {
  rebound::RegisterEngineComponents(ctx.registry);
  RegisterGameComponents(ctx.registry);
  // A click by name goes straight to its control without a hit test, so the loading cover,
  // which takes every tap, has to be asked here. A window tap has already hit the cover.
  ctx.clickHandler = rebound::UiClickRouting(ctx, [&ctx](const rebound::Click& click) {
    LoadingScreenManager* cover = LoadingScreenManager::Instance();
    if (!cover || !cover->IsCovering()) return true;
    ctx.log.Info("click " + click.name + ": under the loading cover");
    return false;
  });
  ctx.touchHandler = rebound::HeldControlTracking(ctx);  // every button shows that it is held
  ctx.physics = rebound::CreatePhysicsSystem(rebound::PhysicsConfigFrom(ctx.settings));
}

float PhysicsGravity(const rebound::Context& ctx) { return ctx.settings.GetFloat("physics.gravity"); }

void StartGame(rebound::Context& ctx, FirstScene first) {
  // The boot scene's controller starts the managers while the scene loads; leaving for "Main"
  // before the first frame skips only its sign-in and its waits.
  ctx.LoadSceneNow(kBootScene);
  if (first == FirstScene::Main) ctx.LoadSceneNow("Main");
}

}  // namespace game
