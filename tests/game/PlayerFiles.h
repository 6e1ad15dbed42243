// Test set-up shared by the boot and Play Games tests: a save file for a player who has been
// here before, and a Play Games double in the context before the game configures its client.
#pragma once
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Context.h"
#include "engine/services/PlayGamesDouble.h"
#include "game/data/SaveFile.h"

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
  std::ifstream in(dataFolder + "/GameInfo.dat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return GameInfoFromJson(DecodeSaveFile(bytes, key));
}

inline rebound::PlayGamesDouble& InstallPlayGamesDouble(rebound::Context& ctx) {
  auto games = std::make_unique<rebound::PlayGamesDouble>(ctx.mainThread);
  rebound::PlayGamesDouble& ref = *games;
  ctx.services.playGames = std::move(games);
  return ref;
}

}  // namespace game::testing
