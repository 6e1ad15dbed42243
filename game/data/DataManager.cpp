// The data store: the save file, first-run defaults, the device id and the small counters.
#include "game/data/DataManager.h"

#include <climits>
#include <random>

#include "engine/core/Context.h"
#include "engine/platform/Files.h"
#include "game/ui/ShowToast.h"

namespace game {

using rebound::Context;

namespace {
constexpr const char* kSaveFileName = "/GameInfo.dat";
}  // namespace

DataManager::DataManager() {
  const rebound::Settings& s = Context::Current().settings;
  aesKey = s.Get("save.aesKey", kDefaultAesKey);
  aesIV = s.Get("save.aesIV", kDefaultAesIV);
}

void DataManager::Initialize() {
  if (_isInitialized) return;
  _isInitialized = true;
  Context& ctx = Context::Current();
  if (ctx.dataFolder.empty()) throw std::runtime_error("DataManager: no data folder is set");
  GameInfoPath = ctx.dataFolder + kSaveFileName;
  // The remote ad configuration task starts here once the ads subsystem exists.
  const bool existing = rebound::FileExists(GameInfoPath);
  try {
    Load_GameInfo();
  } catch (const std::exception& e) {
    if (existing) {
      RecoverFromUnreadableSave(e.what());
    } else {
      // The new player is set up in memory; only the first file could not be written. Nothing
      // was read, so there is nothing to keep aside; the next save tries again.
      ctx.log.Error(std::string("DataManager: the new player's save failed: ") + e.what());
    }
  }
}

void DataManager::RecoverFromUnreadableSave(const std::string& reason) {
  Context& ctx = Context::Current();
  std::string aside;
  try {
    aside = rebound::KeepAside(GameInfoPath);
    LoadProblem = GameInfoPath + ": " + reason + "; kept as " + aside;
  } catch (const std::exception& e) {
    // The file stays where it is, so this session must not save over it.
    LoadProblem = GameInfoPath + ": " + reason + "; " + e.what() + ", so this session does not save";
    GameInfoPath.clear();
  }
  ctx.log.Error(LoadProblem);
  ShowToast::Instance().OnMessage(kUnreadableMessage);
  ctx.trace.Emit("save_unreadable").Str("kept", aside);
  try {
    SetUpNewPlayer();
  } catch (const std::exception& e) {  // the new player's first save failed: play on in memory
    ctx.log.Error(std::string("DataManager: ") + e.what());
  }
}

void DataManager::Load_GameInfo() {
  if (GameInfoPath.empty() || !rebound::FileExists(GameInfoPath)) {
    SetUpNewPlayer();
    return;
  }
  const auto bytes = rebound::ReadTextFile(GameInfoPath);
  if (!bytes) throw std::runtime_error("cannot read " + GameInfoPath);
  const std::string json = DecodeSaveFile(*bytes, Key());
  GameInfoData r;
  if (!json.empty()) r = GameInfoFromJson(json);
  // Everything that can fail is done before the first field changes.
  std::vector<int32_t> list = AchievementsClearList;
  if (!r.AchievementsClearListString.empty()) list = ConvertStringToListInt(r.AchievementsClearListString);

  LoggedUser = r.LoggedUser;
  DeviceID = r.DeviceID;
  UserID = r.UserID;
  TotalGamePlayCnt = r.TotalGamePlayCnt;
  TopScore = r.TopScore;
  SoundMute = r.SoundMute;
  CountryCode = r.CountryCode;
  CurrentAdsTearNumber = r.CurrentAdsTearNumber;
  AdsVideoPercent = r.AdsVideoPercent;
  TotalShowRewardAdsCount = r.TotalShowRewardAdsCount;
  TotalPlayTime = r.TotalPlayTime;
  LastLogOutTimeStamp = r.LastLogOutTimeStamp;
  FirstAdsDataLoadComplete = r.FirstAdsDataLoadComplete;
  CloudSaveSuccesed = r.CloudSaveSuccesed;
  AchievementsClearList = std::move(list);
  FixListValueCount(AchievementsClearList, _achievementsCnt);
}

void DataManager::SetUpNewPlayer() {
  const std::string id = GetUniqueID();
  DeviceID = id;
  UserID = id;
  CurrentAdsTearNumber = 1;
  AdsVideoPercent = 100;
  FixListValueCount(AchievementsClearList, _achievementsCnt);
  if (!GameInfoPath.empty()) Save_GameInfo();
}

GameInfoData DataManager::ToRecord() const {
  GameInfoData r;
  r.LoggedUser = LoggedUser;
  r.DeviceID = DeviceID;
  r.UserID = UserID;
  r.TotalGamePlayCnt = TotalGamePlayCnt;
  r.TopScore = TopScore;
  r.SoundMute = SoundMute;
  r.CountryCode = CountryCode;
  r.CurrentAdsTearNumber = CurrentAdsTearNumber;
  r.AdsVideoPercent = AdsVideoPercent;
  r.TotalShowRewardAdsCount = TotalShowRewardAdsCount;
  r.TotalPlayTime = TotalPlayTime;
  r.LastLogOutTimeStamp = LastLogOutTimeStamp;
  r.FirstAdsDataLoadComplete = FirstAdsDataLoadComplete;
  r.CloudSaveSuccesed = CloudSaveSuccesed;
  r.AchievementsClearListString = ConvertLIstToString(AchievementsClearList);
  return r;
}

void DataManager::Save_GameInfo() {
  if (GameInfoPath.empty()) {
    throw std::runtime_error(LoadProblem.empty()
                                 ? "DataManager: the save path is not set (Initialize first)"
                                 : "DataManager: saving is off for this session: " + LoadProblem);
  }
  rebound::WriteFileAtomic(GameInfoPath, EncodeSaveFile(GameInfoToJson(ToRecord()), Key()));
  Context::Current().trace.Emit("save");
}

std::string DataManager::AES_encrypt(const std::string& Input) const { return EncryptToBase64(Input, Key()); }
std::string DataManager::AES_decrypt(const std::string& Input) const {
  return DecryptFromBase64(Input, Key());
}

std::string DataManager::ConvertLIstToString(const std::vector<int32_t>& list) {
  return ConvertListToString(list);
}

std::vector<int32_t> DataManager::ConvertStringToListInt(const std::string& str) {
  return ConvertStringToList(str);
}

std::vector<int32_t>& DataManager::FixListValueCount(std::vector<int32_t>& list, int32_t maxCnt) {
  while (static_cast<int64_t>(list.size()) < maxCnt) list.push_back(0);
  return list;
}

std::string DataManager::GetUniqueID() {
  Context& ctx = Context::Current();
  if (ctx.prefs.HasKey("ID")) return ctx.prefs.GetString("ID");
  using namespace std::chrono;
  // Seconds since 1970-01-01 08:00:00 UTC.
  const double s = duration<double>(WallClock::now().time_since_epoch()).count() - 8 * 3600.0;
  const float t = static_cast<float>(ctx.time.time) * 1000000.0f;  // single precision, as specified
  std::mt19937 gen(static_cast<uint32_t>(std::random_device{}()) ^
                   static_cast<uint32_t>(steady_clock::now().time_since_epoch().count()));
  const int32_t r = std::uniform_int_distribution<int32_t>(0, 999999999)(gen);
  const std::string id = ctx.device.systemLanguage + "-" + ctx.device.platform + "-" +
                         HexUpper(RoundToInt32(s)) + "-" + HexUpper(RoundToInt32(static_cast<double>(t))) +
                         "-" + HexUpper(r);
  try {
    ctx.prefs.SetString("ID", id);  // the store writes its file at once
  } catch (const std::exception& e) {
    // The id is still in the store's memory, so this session keeps using it; only a later
    // launch would make a new one.
    ctx.log.Error(std::string("GetUniqueID: the id could not be stored: ") + e.what());
  }
  return id;
}

void DataManager::SetDeviceId(const std::string& id) {
  DeviceID = id;
  UserID = id;
}

void DataManager::SetUserId(const std::string& id) { UserID = id; }

namespace {
int32_t Inc(int32_t v) { return v == INT32_MAX ? v : v + 1; }  // a counter never wraps negative
}  // namespace

void DataManager::AddPlayCount() {
  TotalGamePlayCnt = Inc(TotalGamePlayCnt);
  CurrentGamePlayCnt = Inc(CurrentGamePlayCnt);
  AdsInterstitialCheckCount = Inc(AdsInterstitialCheckCount);
  AdsVideoCheckCount = Inc(AdsVideoCheckCount);
}

void DataManager::SetScore(int32_t score) {
  NewRecord = false;
  CurrentScore = score;
  if (score > TopScore) {
    TopScore = score;
    NewRecord = true;
  }
}

bool DataManager::CheckRatingActivity() const { return !AppRatingComplete && TotalGamePlayCnt % 50 == 0; }

}  // namespace game
