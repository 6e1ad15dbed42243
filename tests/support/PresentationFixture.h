// A session with the build's assets and the game's component types installed, for tests of the
// game's presentation: the UI, the sound manager, the decorations and the renderer.
#pragma once
#include "game/GameApp.h"
#include "support/Session.h"

namespace rebound::testing {

class PresentationTest : public EngineTest {
 protected:
  PresentationTest() {
    AddAssetRoots();
    game::InstallGame(ctx);
  }
  ~PresentationTest() override { ctx.world.DestroyAll(); }
};

}  // namespace rebound::testing
