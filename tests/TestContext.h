// A fresh process context per test, stepped on the fixed 60 fps clock.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace rebound::testing {

// The build's settings with their defaults, as the game starts with them.
inline void LoadShippedSettings(Settings& settings) {
  settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
}

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(ctx, std::make_unique<FixedClock>(60.0f)) {
    ctx.log.SetEcho(false);
    ctx.log.SetCapture(true);
    LoadShippedSettings(ctx.settings);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }

  Context ctx;
  Engine engine;
};

}  // namespace rebound::testing
