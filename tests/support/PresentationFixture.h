// A fresh context with the shipped and generated assets and the presentation's component types,
// for tests of the UI, the sound manager and the renderer.
#pragma once
#include <filesystem>
#include <string>

#include "TestContext.h"
#include "game/GameApp.h"
#include "support/TempFolder.h"

namespace rebound::testing {

class PresentationTest : public EngineTest {
 protected:
  PresentationTest() {
    ctx.settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");  // the save key among them
    ctx.resources.AddRoot(REBOUND_ASSETS_DIR);
    ctx.resources.AddRoot(REBOUND_GENERATED_ASSETS_DIR);
    game::InstallGame(ctx);
    ctx.dataFolder = dataDir.string();
  }
  ~PresentationTest() override { ctx.world.DestroyAll(); }
  bool LogHas(const std::string& text) const {
    for (const std::string& line : ctx.log.Captured())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  TempFolder data{"rebound-present"};
  std::filesystem::path dataDir = data.path();
};

}  // namespace rebound::testing
