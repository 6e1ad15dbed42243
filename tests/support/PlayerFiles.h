// Test set-up shared by the boot, Play Games and ad configuration tests: a save file for a player
// who has been here before, and service doubles in the context before the game uses them.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "game/data/SaveFile.h"
#include "support/GeoIpDouble.h"
#include "support/PlayGamesDouble.h"
#include "support/ReadAll.h"
#include "support/SheetConnectorDouble.h"

namespace game::testing {

// The player's save file as the game writes it, with the default key of the settings.
inline void WriteSave(const std::string& dataFolder, const GameInfoData& record) {
  const rebound::Context& ctx = rebound::Context::Current();
  const SaveKey key = CheckedSaveKey(ctx.settings.Get("save.aesKey"), ctx.settings.Get("save.aesIV"));
  std::ofstream(dataFolder + "/GameInfo.dat", std::ios::binary)
      << EncodeSaveFile(GameInfoToJson(record), key);
}

inline GameInfoData ReadSave(const std::string& dataFolder) {
  const rebound::Context& ctx = rebound::Context::Current();
  const SaveKey key = CheckedSaveKey(ctx.settings.Get("save.aesKey"), ctx.settings.Get("save.aesIV"));
  return GameInfoFromJson(DecodeSaveFile(rebound::testing::ReadAll(dataFolder + "/GameInfo.dat"), key));
}

// A player who has been configured before: tier 2 in KR with a video share of 40;
// `firstAdsDataLoad`: an earlier run handled the ad configuration.
inline GameInfoData ConfiguredBefore(bool firstAdsDataLoad) {
  GameInfoData r;
  r.LoggedUser = true;
  r.CountryCode = "KR";
  r.CurrentAdsTearNumber = 2;
  r.AdsVideoPercent = 40;
  r.FirstAdsDataLoadComplete = firstAdsDataLoad;
  r.AchievementsClearListString = "0/0/0/0/0";
  return r;
}

inline rebound::PlayGamesDouble& InstallPlayGamesDouble(rebound::Context& ctx) {
  auto games = std::make_unique<rebound::PlayGamesDouble>(ctx.mainThread);
  rebound::PlayGamesDouble& ref = *games;
  ctx.services.playGames = std::move(games);
  return ref;
}

// The remote ad configuration's two services; both stay silent until a test scripts them.
struct RemoteConfigDoubles {
  rebound::GeoIpDouble& geo;
  rebound::SheetConnectorDouble& sheets;
};
inline RemoteConfigDoubles InstallRemoteConfigDoubles(rebound::Context& ctx) {
  auto geo = std::make_unique<rebound::GeoIpDouble>(ctx.mainThread);
  auto sheets = std::make_unique<rebound::SheetConnectorDouble>(ctx.mainThread);
  RemoteConfigDoubles doubles{*geo, *sheets};
  ctx.services.geoIp = std::move(geo);
  ctx.services.sheets = std::move(sheets);
  return doubles;
}

}  // namespace game::testing
