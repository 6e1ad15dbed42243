#include "game/GameApp.h"

#include "engine/core/Context.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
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
  InstallPresentation(ctx);
  ctx.physics = rebound::CreatePhysicsSystem({0, ctx.settings.GetFloat("physics.gravity", -9.81f), 0});
}

void StartGame(rebound::Context& ctx) {
  // The boot's order until the boot scene exists: toast bridge, data store, sound manager.
  InitializePersistence(ctx);
  ctx.LoadSceneNow("Main");
}

}  // namespace game
