#include "game/GameApp.h"

#include "engine/Components.h"
#include "engine/core/Context.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameManager.h"
#include "game/core/GameStarter.h"
#include "game/data/DataStartup.h"
#include "game/gameplay/Billboard.h"
#include "game/gameplay/ItemComponent.h"
#include "game/gameplay/LV0_RQChanger.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"

namespace game {

void RegisterGameComponents(rebound::ComponentRegistry& registry) {
  registry.Register<GameStarter>("GameStarter");
  registry.Register<ObjectComponent>("ObjectComponent");
  registry.Register<ItemComponent>("ItemComponent");
  registry.Register<PlayerController>("PlayerController");
  registry.Register<Billboard>("Billboard");
  registry.Register<LV0_RQChanger>("LV0_RQChanger");
}

void InstallGame(rebound::Context& ctx) {
  rebound::RegisterEngineComponents(ctx.registry);
  RegisterGameComponents(ctx.registry);
  rebound::InstallUiClickRouting(ctx);
  ctx.physics = rebound::CreatePhysicsSystem({0, ctx.settings.GetFloat("physics.gravity", -9.81f), 0});
}

void StartGame(rebound::Context& ctx) {
  // The boot's order until the boot scene exists: toast bridge, data store, sound manager.
  InitializePersistence(ctx);
  ctx.LoadSceneNow("Main");
}

}  // namespace game
