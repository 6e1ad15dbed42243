// A session per launch (support/Session.h) on a data folder of the test's own: the save file and
// the preference store live directly in it. Restart() ends the launch's session and starts a new
// one on the same folder, as a relaunch does.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Files.h"
#include "game/data/DataManager.h"
#include "support/ReadAll.h"
#include "support/SaveKeyForTests.h"
#include "support/Session.h"
#include "support/TempFolder.h"

namespace game::testing {

using rebound::testing::ReadAll;

class DataTest : public ::testing::Test {
 protected:
  DataTest() { Launch(); }
  ~DataTest() override { Stop(); }

  void Launch() {
    session = std::make_unique<rebound::testing::Session>(nullptr, folder);
    ctx = &session->ctx;
    ctx->prefs.Open(folder + "/prefs.json");
    ctx->device.reachabilityMode = rebound::Device::ReachabilityMode::Online;
  }
  void Stop() {
    if (!ctx) return;
    ctx->world.DestroyAll();
    session.reset();
    ctx = nullptr;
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
  void Frames(int n) { session->Frames(n); }
  std::string SavePath() const { return folder + "/GameInfo.dat"; }
  int Count(const std::string& event) const { return session->Count(event); }
  // The save file's record, read with the default key.
  GameInfoData SavedRecord() const {
    return GameInfoFromJson(
        DecodeSaveFile(ReadAll(SavePath()), {std::string(kDefaultAesKey), std::string(kDefaultAesIV)}));
  }

  rebound::testing::TempFolder temp{"rebound-data"};
  std::string folder = temp.string();  // tests may remove it to make writes fail
  std::unique_ptr<rebound::testing::Session> session;
  rebound::Context* ctx = nullptr;  // the session's
};

}  // namespace game::testing
