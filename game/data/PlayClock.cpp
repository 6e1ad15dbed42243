// The play clock, the reachability hold, the login/logout records and the quit sequence.
#include "engine/core/Context.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/data/DataManager.h"

namespace game {

using rebound::Context;

bool DataManager::IsNetworkConnected() {
  if (_isReConnectionCheckInterval) return _isConnected;
  if (world().context().device.internetReachability() == rebound::NetworkReachability::NotReachable) {
    _isConnected = false;
    return false;
  }
  _isConnected = true;
  StartTask("NetWorkCheckInterval", NetWorkCheckInterval());
  return true;
}

rebound::Task DataManager::NetWorkCheckInterval() {
  _isReConnectionCheckInterval = true;
  co_await rebound::WaitForSeconds(10.0f);
  _isReConnectionCheckInterval = false;
}

void DataManager::OnDisable() {
  // Deactivation stops the tasks; a hold that can no longer end must not outlive them.
  _isReConnectionCheckInterval = false;
}

void DataManager::Update() {
  _currentPlayTime += world().context().time.deltaTime;
  if (_currentPlayTime > 1800.0) {
    // Asked every frame from here on (served by the hold while it is on), then _lastLog.
    if (IsNetworkConnected() && !_lastLog) {
      _lastLog = true;
      EventLog_LogOut();
    }
  }
}

void DataManager::EventLog_LogOut() {
  rebound::AnalyticsMap m;
  m.Set("DEVICE_ID", DeviceID);
  m.Set("USER_ID", UserID);
  m.Set("CURRENT_PLAY_TIME", TruncToInt32(_currentPlayTime));
  m.Set("TOTAL_PLAY_TIME", TotalPlayTime);
  m.Set("CURRENT_PLAY_CNT", CurrentGamePlayCnt);
  m.Set("TOTAL_PLAY_CNT", TotalGamePlayCnt);
  m.Set("PLAYER_LEVEL", GetLevel());
  m.Set("LOGTIME", ToLocalDateTime(wallClock()).ToText());
  EventData_LogOut = std::move(m);
}

void DataManager::EventLog_Login() {
  const std::string tOut =
      LastLogOutTimeStamp > 0 ? UnixTimeStampToDateTime(LastLogOutTimeStamp).ToText() : "";
  const std::string tIn = ToLocalDateTime(wallClock()).ToText();
  rebound::AnalyticsMap m;
  m.Set("DEVICE_ID", DeviceID);
  m.Set("USER_ID", UserID);
  m.Set("COUNTRY", CountryCode);
  m.Set("TIME_LOGOUT", tOut);
  m.Set("TIME_LOGIN", tIn);
  m.Set("DATE_INTERVAL", LoginIntervalToDay());
  m.Set("LOGTIME", tIn);
  EventData_LogIn = std::move(m);
}

void DataManager::GameQuit() {
  // The cover stays up until the app is gone: it keeps a second quit, or a run, from starting
  // during the wait.
  if (LoadingScreenManager* cover = LoadingScreenManager::Instance()) cover->OnLoadingScreenCover(true);
  StartTask("QuitDirection", QuitDirection());
}

rebound::Task DataManager::QuitDirection() {
  Context& ctx = world().context();
  try {
    Save_GameInfo();
  } catch (const std::exception& e) {
    // The player asked to quit; a failed save is logged and the quit goes on.
    ctx.log.Error(std::string("quit: the save failed: ") + e.what());
  }
  if (IsNetworkConnected()) EventLog_LogOut();
  co_await rebound::WaitForSeconds(2.0f);
  ctx.device.Quit();
}

int32_t DataManager::GetLevel() const {
  if (TotalGamePlayCnt < 10) return 1;
  if (TotalGamePlayCnt < 50) return 2;
  if (TotalGamePlayCnt < 300) return 3;
  if (TotalGamePlayCnt < 1000) return 4;
  return 5;
}

double DataManager::GetTimeStamp() const { return LocalTimeStamp(wallClock()); }

double DataManager::GetIntervalTimeStamp(double subtractionTime) const {
  return GetTimeStamp() - subtractionTime;
}

LocalDateTime DataManager::UnixTimeStampToDateTime(double unixTimeStamp) {
  return UnixSecondsToLocal(unixTimeStamp);
}

std::string DataManager::LoginIntervalToDay() const {
  if (!(LastLogOutTimeStamp > 0)) return "0";
  const double days = GetIntervalTimeStamp(LastLogOutTimeStamp) / 60 / 60 / 24;
  return std::to_string(RoundToInt16(days));
}

}  // namespace game
