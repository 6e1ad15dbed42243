#include "game/GameApp.h"

#include "engine/core/Context.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/core/GameManager.h"
#include "game/core/GameStarter.h"
#include "game/data/DataStartup.h"
#include "game/gameplay/ItemComponent.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"
#include "game/ui/Presentation.h"

namespace game {

void InstallGame(rebound::Context& ctx) {
  rebound::RegisterRenderComponents(ctx.registry);
  rebound::RegisterPhysicsComponents(ctx.registry);
  ctx.registry.Register<GameStarter>("GameStarter");
  ctx.registry.Register<ObjectComponent>("ObjectComponent");
  ctx.registry.Register<ItemComponent>("ItemComponent");
  ctx.registry.Register<PlayerController>("PlayerController");
  // A click by name goes straight to its control without a hit test, so the loading cover,
  // which takes every tap, has to be asked here; installed before the toolkit's own routing,
  // which then leaves it in place.
  ctx.clickHandler = [&ctx](const std::string& name) {
    LoadingScreenManager* cover = LoadingScreenManager::Instance();
    if (cover && cover->IsCovering()) {
      ctx.log.Info("click " + name + ": under the loading cover");
      return;
    }
    rebound::ClickControl(ctx, name);
  };
  InstallPresentation(ctx);
  ctx.physics = rebound::CreatePhysicsSystem({0, PhysicsGravity(ctx), 0});
}

float PhysicsGravity(const rebound::Context& ctx) { return ctx.settings.GetFloat("physics.gravity", -9.81f); }

void StartGame(rebound::Context& ctx) {
  // The boot's order until the boot scene exists: loading cover, toast bridge, data store,
  // sound manager.
  if (LoadingScreenManager* cover = LoadingScreenManager::Instance()) cover->Initialize();
  InitializePersistence(ctx);
  ctx.LoadSceneNow("Main");
}

}  // namespace game
