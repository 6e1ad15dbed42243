// A fresh context per test with its own data folder (the save file and the preference store live
// directly in it), a fixed 60 fps clock and captured log lines. Restart() ends the process's
// context and starts a new one on the same folder, as a relaunch does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/platform/Files.h"
#include "game/data/DataManager.h"
#include "support/SaveKeyForTests.h"
#include "support/TempFolder.h"

namespace game::testing {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class DataTest : public ::testing::Test {
 protected:
  DataTest() { Launch(); }
  ~DataTest() override { Stop(); }

  void Launch() {
    ctx = std::make_unique<rebound::Context>();
    ctx->log.SetEcho(false);
    ctx->log.SetCapture(true);
    ctx->settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
    ctx->dataFolder = folder;
    ctx->prefs.Open(folder + "/prefs.json");
    ctx->device.reachabilityMode = rebound::Device::ReachabilityMode::Online;
    ctx->trace.OpenStream(&trace);
    engine = std::make_unique<rebound::Engine>(*ctx, std::make_unique<rebound::FixedClock>(60.0f));
  }
  void Stop() {
    if (!ctx) return;
    ctx->world.DestroyAll();
    engine.reset();
    ctx.reset();
    trace.str("");
  }
  void Restart() {
    Stop();
    Launch();
  }

  DataManager& dm() { return *DataManager::Instance(); }
  DataManager& Boot() {
    dm().Initialize();
    return dm();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Frame();
  }
  std::string SavePath() const { return folder + "/GameInfo.dat"; }
  int Count(const std::string& event) const {
    std::istringstream in(trace.str());
    int n = 0;
    for (std::string line; std::getline(in, line);)
      n += line.find("\"event\":\"" + event + "\"") != std::string::npos;
    return n;
  }
  // The save file's record, read with the default key.
  GameInfoData SavedRecord() const {
    return GameInfoFromJson(
        DecodeSaveFile(ReadAll(SavePath()), {std::string(kDefaultAesKey), std::string(kDefaultAesIV)}));
  }

  rebound::testing::TempFolder temp{"rebound-data"};
  std::string folder = temp.string();  // tests may remove it to make writes fail
  std::ostringstream trace;
  std::unique_ptr<rebound::Context> ctx;
  std::unique_ptr<rebound::Engine> engine;
};

}  // namespace game::testing
