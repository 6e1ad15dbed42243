// A save and a load of GameInfo.dat: the codec alone (JSON, AES, Base64, MS-NRBF) and the store's
// whole Save_GameInfo / Load_GameInfo, which add the atomic write (with its fsync) and the read.
#include <benchmark/benchmark.h>

#include "engine/core/Context.h"
#include "game/data/DataManager.h"
#include "game/data/SaveFile.h"
#include "tests/data/SaveKeyForTests.h"
#include "tests/support/TempFolder.h"

namespace {

const game::SaveKey kKey{std::string(game::kDefaultAesKey), std::string(game::kDefaultAesIV)};

game::GameInfoData Record() {
  game::GameInfoData d;
  d.LoggedUser = true;
  d.DeviceID = d.UserID = "English-Android-65A1B2C3-F4240-1A2B3C4D";
  d.TotalGamePlayCnt = 1234;
  d.TopScore = 321;
  d.CountryCode = "KR";
  d.CurrentAdsTearNumber = 1;
  d.AdsVideoPercent = 100;
  d.LastLogOutTimeStamp = 1700000000.5;
  d.AchievementsClearListString = "1/1/0/0/0";
  return d;
}

void BM_EncodeSave(benchmark::State& state) {
  const game::GameInfoData d = Record();
  for (auto _ : state) benchmark::DoNotOptimize(game::EncodeSaveFile(game::GameInfoToJson(d), kKey));
}
BENCHMARK(BM_EncodeSave);

void BM_DecodeSave(benchmark::State& state) {
  const std::string file = game::EncodeSaveFile(game::GameInfoToJson(Record()), kKey);
  for (auto _ : state) benchmark::DoNotOptimize(game::GameInfoFromJson(game::DecodeSaveFile(file, kKey)));
}
BENCHMARK(BM_DecodeSave);

struct Store {
  Store() {
    ctx.log.SetEcho(false);
    ctx.settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
    ctx.dataFolder = folder;
    ctx.prefs.Open(folder + "/prefs.json");
    game::DataManager::Instance()->Initialize();
  }
  ~Store() { ctx.world.DestroyAll(); }
  rebound::testing::TempFolder temp{"rebound-save-bench"};
  std::string folder = temp.string();
  rebound::Context ctx;
};

void BM_SaveGameInfo(benchmark::State& state) {
  Store s;
  game::DataManager& d = *game::DataManager::Instance();
  for (auto _ : state) d.Save_GameInfo();
}
BENCHMARK(BM_SaveGameInfo)->Unit(benchmark::kMicrosecond);

void BM_LoadGameInfo(benchmark::State& state) {
  Store s;
  game::DataManager& d = *game::DataManager::Instance();
  for (auto _ : state) d.Load_GameInfo();
}
BENCHMARK(BM_LoadGameInfo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
