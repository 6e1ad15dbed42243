// The data store: the save file, first-run defaults, the device id and the small counters.
#include "game/data/DataManager.h"

#include <climits>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/core/Context.h"
#include "engine/platform/Files.h"
#include "engine/platform/Nrbf.h"
#include "game/ui/ShowToast.h"
#include "game/ui/UIManager.h"

namespace game {

using rebound::Context;

namespace {

// A saved value as the record holds it, and back; the list travels as its text.
template <class T>
const T& RecordValue(const T& v) {
  return v;
}
std::string RecordValue(const std::vector<int32_t>& list) { return ConvertListToString(list); }
template <class T>
T StoreValue(const T& v, const T& /*current*/) {
  return v;
}
// An empty list text keeps the store's current list (FixListValueCount fills it afterwards).
std::vector<int32_t> StoreValue(const std::string& text, const std::vector<int32_t>& current) {
  return text.empty() ? current : ConvertStringToList(text);
}
// Values, one per row of kGameInfoFields in row order, into the store's fields.
template <class Store, class Values, size_t... I>
void AssignToStore(Store& store, Values& values, std::index_sequence<I...>) {
  ((std::get<I>(kGameInfoFields).store(store) = std::move(std::get<I>(values))), ...);
}
// A whole save file decoded as the start reads it and every value converted for the store, in row
// order; it throws before a caller has changed any field.
template <class Store>
auto DecodeStoreValues(const Store& store, std::string_view fileBytes, const SaveKey& key) {
  const GameInfoData r = DecodeSaveRecord(fileBytes, key);
  return std::apply(
      [&](const auto&... f) { return std::make_tuple(StoreValue(r.*f.record, f.store(store))...); },
      kGameInfoFields);
}
}  // namespace

// Made before it has a world, so it is given its context for the key.
DataManager::DataManager(const Context& ctx) {
  // Checked when the store starts (Initialize), so a missing setting stops the boot with a clear
  // error before any file is read, moved or written.
  const rebound::Settings& s = ctx.settings;
  aesKey = s.Get("save.aesKey");
  aesIV = s.Get("save.aesIV");
}

void DataManager::Initialize() {
  if (_isInitialized) return;
  _isInitialized = true;
  Context& ctx = world().context();
  if (ctx.dataFolder.empty()) throw std::runtime_error("DataManager: no data folder is set");
  Key();  // throws when the settings lack the pair
  GameInfoPath = ctx.dataFolder + "/" + kGameInfoFileName;
  RemoveStaleTemporaries(ctx);
  // Its first step runs now; it reads the network from the next frame on, when the saved tier
  // below is in place.
  StartTask("InitTotalAdsManager", InitTotalAdsManager());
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

// Only the save file's own temporaries (beside the file a symlinked save points at): another file
// in the folder may be anyone's. A temporary of a second game process writing at this very moment
// would go too, and that process's save then fails loudly; one data folder serves one process.
void DataManager::RemoveStaleTemporaries(Context& ctx) {
  for (const std::string& problem : rebound::RemoveStaleTemporaries(GameInfoPath))
    ctx.log.Warning("DataManager: " + problem);
}

void DataManager::RecoverFromUnreadableSave(const std::string& reason) {
  Context& ctx = world().context();
  std::string aside;
  try {
    aside = rebound::KeepAside(GameInfoPath);
    LoadProblem = GameInfoPath + ": " + reason + "; kept as " + aside;
    LoadAlert = std::string(kUnreadableMessage) + " The old save was kept aside as " + aside + ".";
  } catch (const std::exception& e) {
    // The file stays where it is, so this session must not save over it.
    LoadProblem = GameInfoPath + ": " + reason + "; " + e.what() + ", so this session does not save";
    LoadAlert = std::string(kUnreadableMessage) + " The old save was left at " + GameInfoPath +
                "; progress in this session is not saved.";
    GameInfoPath.clear();
  }
  ctx.log.Error(LoadProblem);
  ShowToast::Instance().OnMessage(LoadAlert);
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
  std::optional<std::string> bytes;
  try {
    bytes = rebound::ReadFile(GameInfoPath, rebound::kSaveFileCap);
  } catch (const rebound::UnusableFile& e) {
    throw std::runtime_error(e.reason());  // the recovery's message names the file
  }
  if (!bytes) throw std::runtime_error("cannot read " + GameInfoPath + ": no such file");
  auto loaded = DecodeStoreValues(*this, *bytes, Key());
  AssignToStore(*this, loaded, std::make_index_sequence<std::tuple_size_v<decltype(loaded)>>{});
  FixListValueCount(AchievementsClearList, _achievementsCnt);
}

void DataManager::Replace_GameInfo(const std::string& text) {
  if (GameInfoPath.empty()) {
    throw std::runtime_error(LoadProblem.empty() ? "the save path is not set"
                                                 : "saving is off for this session: " + LoadProblem);
  }
  const std::string file = rebound::nrbf::WriteStringStream(text);
  auto loaded = DecodeStoreValues(*this, file, Key());
  rebound::WriteFileAtomic(GameInfoPath, file);
  AssignToStore(*this, loaded, std::make_index_sequence<std::tuple_size_v<decltype(loaded)>>{});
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
  ForEachGameInfoField([&](const auto& f) { r.*f.record = RecordValue(f.store(*this)); });
  return r;
}

void DataManager::Save_GameInfo() {
  if (GameInfoPath.empty()) {
    throw std::runtime_error(LoadProblem.empty()
                                 ? "DataManager: the save path is not set (Initialize first)"
                                 : "DataManager: saving is off for this session: " + LoadProblem);
  }
  try {
    // A record too large for a save file (a hostile table's text kept in a field) is refused here
    // like a failed write: the file that is there stays, where the start would keep a larger one
    // aside.
    rebound::WriteFileAtomic(GameInfoPath, EncodeSaveFile(GameInfoToJson(ToRecord()), Key()));
  } catch (const std::exception& e) {
    if (SaveProblem.empty()) {
      SaveProblem = e.what();
      TellSaveProblem();
    }
    throw;  // the caller logs it, this time and every later time
  }
  world().context().trace.Emit("save");
}

void DataManager::SaveOrLog(const std::string& what) {
  try {
    Save_GameInfo();
  } catch (const std::exception& e) {
    world().context().log.Error("saving " + what + " failed: " + e.what());
  }
}

void DataManager::TellSaveProblem() {
  Context& ctx = world().context();
  ShowToast::Instance().OnMessage(kSaveFailedMessage);
  if (ctx.device.isAndroid()) return;
  // Looked up, not created: before the UI exists (a failed first save at boot) UIManager
  // shows SaveProblem itself when it starts.
  const std::vector<UIManager*> ui = ctx.world.FindObjectsOfType<UIManager>();
  if (!ui.empty() && ui.front()->isInitialized) ui.front()->OnPopupAlert(true, kSaveFailedMessage);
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

std::string DataManager::GetUniqueID() const {
  Context& ctx = world().context();
  // A stored id that is not a non-empty string (hand-edited, or written by a broken build) is
  // no id: a new one is made and replaces it.
  if (std::string stored = ctx.prefs.GetString("ID"); !stored.empty()) return stored;
  using namespace std::chrono;
  // The store's wall clock and the context's seeded random source, so that a run with a fixed
  // clock and seed makes the same id every time.
  const WallClock::time_point now = wallClock();
  // Seconds since 1970-01-01 08:00:00 UTC.
  const double s = duration<double>(now.time_since_epoch()).count() - 8 * 3600.0;
  const float t = static_cast<float>(ctx.time.time) * 1000000.0f;  // in float: the id's digits depend on it
  const int32_t r = ctx.random.Range(0, 1000000000);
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

bool DataManager::CheckShowAdsInterstitialActivity() {
  if (AdsInterstitialCheckCount < 7 && _currentPlayTime - AdsInterstitialCheckTime < 300.0) return false;
  AdsInterstitialCheckCount = 0;
  AdsInterstitialCheckTime = _currentPlayTime;
  return true;
}

bool DataManager::CheckShowAdsVidoeActivity() {
  if (AdsVideoCheckCount < 20 || _currentPlayTime - AdsVideoCheckTime < 600.0) return false;
  AdsVideoCheckCount = 0;
  AdsVideoCheckTime = _currentPlayTime;
  return true;
}

void DataManager::SetShowRewardAdsCount() {
  ShowRewardAdsCount = Inc(ShowRewardAdsCount);
  TotalShowRewardAdsCount = Inc(TotalShowRewardAdsCount);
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
