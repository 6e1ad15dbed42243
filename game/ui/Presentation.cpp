/*
 * Adds the engine's render, UI and audio component sets and the game's own Billboard and
 * LV0_RQChanger to the context's registry, then installs the routing that brings clicks to UI
 * objects.
 */
#include "game/ui/Presentation.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/gameplay/Billboard.h"
#include "game/gameplay/LV0_RQChanger.h"

namespace game {

void InstallPresentation(rebound::Context& ctx) {
  rebound::RegisterRenderComponents(ctx.registry);
  rebound::RegisterUiComponents(ctx.registry);
  rebound::RegisterAudioComponents(ctx.registry);
  ctx.registry.Register<Billboard>("Billboard");
  ctx.registry.Register<LV0_RQChanger>("LV0_RQChanger");
  rebound::InstallUiClickRouting(ctx);
}

}  // namespace game
