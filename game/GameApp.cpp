#include "game/GameApp.h"

#include "engine/core/Context.h"

namespace game {

void InstallGame(rebound::Context& ctx) { (void)ctx; }

void StartGame(rebound::Context& ctx) { ctx.LoadSceneNow("Main"); }

}  // namespace game
