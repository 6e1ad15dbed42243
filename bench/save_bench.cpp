// A save and a load of GameInfo.dat: the codec alone (JSON, AES, Base64, MS-NRBF) and the store's
// whole Save_GameInfo / Load_GameInfo, which add the atomic write (with its fsync) and the read.
// The save's floor is the bare sequence any durable replace needs, on the same bytes in the same
// folder: write a temporary, fsync it, rename it over the file, fsync the folder. The run ends
// with the save's ratio to it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "bench/FloorRatio.h"
#include "engine/core/Context.h"
#include "engine/platform/Files.h"
#include "game/data/DataManager.h"
#include "game/data/SaveFile.h"
#include "tests/support/SaveKeyForTests.h"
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
BENCHMARK(BM_SaveGameInfo)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("save floor: ") + what + " failed");
}

void BM_SaveFloor(benchmark::State& state) {
  Store s;
  game::DataManager& d = *game::DataManager::Instance();
  d.Save_GameInfo();  // the bytes a save writes now
  const std::string path = d.GameInfoPath, temporary = path + ".floor";
  const std::string bytes = rebound::ReadFile(path, 1 << 16).value();
  for (auto _ : state) {
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Check(fd >= 0, "open");
    Check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "write");
    Check(::fsync(fd) == 0 && ::close(fd) == 0, "fsync");
    Check(::rename(temporary.c_str(), path.c_str()) == 0, "rename");
    const int dir = ::open(s.folder.c_str(), O_RDONLY | O_DIRECTORY);
    Check(dir >= 0 && ::fsync(dir) == 0 && ::close(dir) == 0, "folder fsync");
  }
}
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadGameInfo(benchmark::State& state) {
  Store s;
  game::DataManager& d = *game::DataManager::Instance();
  for (auto _ : state) d.Load_GameInfo();
}
BENCHMARK(BM_LoadGameInfo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  return rebound::bench::RunWithFloorRatios(argc, argv, {{"BM_SaveGameInfo", "BM_SaveFloor"}});
}
