// A fresh context with the shipped and generated assets and the presentation's component types,
// for tests of the UI, the sound manager and the renderer.
#pragma once
#include <filesystem>
#include <string>

#include "TestContext.h"
#include "game/ui/Presentation.h"

namespace rebound::testing {

class PresentationTest : public EngineTest {
 protected:
  PresentationTest() {
    ctx.settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");  // the save key among them
    ctx.resources.AddRoot(REBOUND_ASSETS_DIR);
    ctx.resources.AddRoot(REBOUND_GENERATED_ASSETS_DIR);
    game::InstallPresentation(ctx);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = std::filesystem::temp_directory_path() /
              ("rebound-present-" + std::string(info->test_suite_name()) + "-" + info->name());
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    ctx.dataFolder = dataDir.string();
  }
  ~PresentationTest() override {
    ctx.world.DestroyAll();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
  }
  bool LogHas(const std::string& text) const {
    for (const std::string& line : ctx.log.Captured())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  std::filesystem::path dataDir;
};

}  // namespace rebound::testing
