// The data store: the player's lasting values and the save file, the device
// id, the play clock with the reachability hold, the login/logout records and the quit sequence.
//
// Sections: the saved values | fields other subsystems keep here | the play clock | store
// operations (DataManager.cpp) | play clock operations (PlayClock.cpp).
//
// Deliberate safety measures:
// - Save_GameInfo replaces the file atomically (temporary file, flush, rename).
// - Initialize is the caller that recovers from an unreadable save file: the file is renamed
//   aside ("GameInfo.dat.bad", ".bad2", ...), never deleted, the game starts as a new player and
//   the player gets one message (toast, plus LoadAlert for the UI) that says where the old file
//   went: a launch with a wrong key never takes the player's history out of sight untold.
//   Load_GameInfo itself still raises every error, and changes no field when it does. A new
//   player whose first file cannot be written plays on in memory with one logged error (nothing
//   was read, nothing is moved).
// - A malformed key or IV stops the app at start, before it opens the data folder; Initialize
//   checks again for callers that start the store themselves.
// - The device id's numbers and the day count saturate instead of overflowing.
// - The key and IV come from the settings only; Initialize refuses to start without them, before
//   any file is touched. Temporaries an interrupted save left beside the file go at start.
// - The first save of a launch that cannot be written is told to the player once (SaveProblem);
//   Save_GameInfo still raises it, and every failure is logged by its caller.
// - The remote ad configuration (AdsModuleData.cpp) paces its geo-IP retries: an unsuccessful
//   answer waits 1 s, doubling to 64 s, before the next attempt, and a rate-limit answer (HTTP 429)
//   waits the server's Retry-After (at least that pause, at most 10 minutes). Any other HTTP error
//   status ends the chain as a transport error does. An attempt past its 10 s starts one further
//   attempt (none once another attempt's answer has been handled) and handles its own answer
//   when it comes, without waiting for the further one to end. A second pass of the chain (a
//   late answer after a time-out) replaces the three network lists instead of appending to them.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Analytics.h"
#include "game/ads/SheetManager.h"
#include "game/core/Singleton.h"
#include "game/data/Achievements.h"
#include "game/data/SaveFile.h"
#include "game/data/TimeText.h"

namespace game {

class DataManager : public Singleton::SB<DataManager> {
 public:
  DataManager();

  // --- the store's values, in declaration order ---
  bool LoggedUser = false;
  std::string DeviceID;
  std::string UserID;
  int32_t TotalGamePlayCnt = 0;
  int32_t TopScore = 0;
  bool SoundMute = false;
  bool AppRatingComplete = false;  // not saved
  std::string CountryCode;
  int32_t CurrentAdsTearNumber = 0;
  int32_t AdsVideoPercent = 0;
  int32_t TotalShowRewardAdsCount = 0;
  int32_t TotalPlayTime = 0;
  double LastLogOutTimeStamp = 0.0;
  bool FirstAdsDataLoadComplete = false;
  bool CloudSaveSuccesed = false;
  std::vector<int32_t> AchievementsClearList;
  std::string GameInfoPath;
  bool CurrentLogin = false;
  int32_t CurrentGamePlayCnt = 0;
  bool NewRecord = false;
  int32_t CurrentScore = 0;
  int32_t ShowAdsReward_Video = 20;
  std::string aesKey;  // setting "save.aesKey" (a secret), read at construction; never logged
  std::string aesIV;   // setting "save.aesIV" (a secret)

  // --- other subsystems' fields that the store's operations touch ---
  int32_t AdsInterstitialCheckCount = 0;  // ad pacing
  double AdsInterstitialCheckTime = 0.0;
  int32_t AdsVideoCheckCount = 0;
  double AdsVideoCheckTime = 0.0;
  int32_t ShowRewardAdsCount = 0;
  std::vector<int32_t> _check_param{AchievementThresholds()};  // achievements (Achievements.h)
  std::vector<std::string> _gpgsIds{AchievementIds()};         // achievements, by position with the above

  // --- the remote ad configuration (AdsModuleData.cpp) ---
  // One network's share of a kind of ad in the player's tier: `type` is the network key ("GA",
  // "FA"), `percent` its share.
  struct VideoAdsData {
    std::string type;
    int32_t percent = 0;
  };
  struct PanelAdsData {
    std::string type;
    int32_t percent = 0;
  };
  struct BannerAdsData {
    std::string type;
    int32_t percent = 0;
  };
  // The geo-IP answer; other keys are ignored.
  struct GeoData {
    static constexpr const char* SuccessResult = "success";
    std::string status;
    std::string countryCode;
  };
  bool IsAdsDataLoadComplete = false;          // the chain has ended in this process
  std::vector<VideoAdsData> VideoAdsDataList;  // the tier's networks, highest percentage first
  std::vector<PanelAdsData> PanelAdsDataList;
  std::vector<BannerAdsData> BannerAdsDataList;
  SheetManager::CountryCodeInfoData CurrentCountryCodeData;

  // --- the play clock ---
  std::optional<rebound::AnalyticsMap> EventData_LogIn;
  std::optional<rebound::AnalyticsMap> EventData_LogOut;

  // Set when Initialize found the save file unreadable: what happened, for the UI.
  std::string LoadProblem;
  // What the player is told about it (a toast on Android, the alert popup elsewhere): this
  // sentence, then where the old file was kept, so that it can be recovered (with the key it was
  // written with: `rebound save decode FILE --set save.aesKey=...`) before it is forgotten.
  static constexpr const char* kUnreadableMessage = "Save data could not be read. Starting as a new player.";
  std::string LoadAlert;
  // Set by the first save of this launch that could not be written: why. The player is told
  // once (a toast on Android, the alert popup elsewhere); later failures reach only the log.
  std::string SaveProblem;
  static constexpr const char* kSaveFailedMessage = "Save data could not be written. Progress may be lost.";
  // The wall clock of the time stamps and records (tests freeze it).
  std::function<WallClock::time_point()> wallClock = [] { return WallClock::now(); };

  // --- store operations ---
  void Initialize();
  void Load_GameInfo();  // throws SaveFileError / std::runtime_error; no field changes then
  void Save_GameInfo();  // throws std::runtime_error when the file cannot be written
  std::string AES_encrypt(const std::string& Input) const;
  std::string AES_decrypt(const std::string& Input) const;
  static std::string ConvertLIstToString(const std::vector<int32_t>& list);
  static std::vector<int32_t> ConvertStringToListInt(const std::string& str);
  static std::vector<int32_t>& FixListValueCount(std::vector<int32_t>& list, int32_t maxCnt);
  static std::string GetUniqueID();
  void SetDeviceId(const std::string& id);
  void SetUserId(const std::string& id);
  void AddPlayCount();
  // Ad pacing: each passes (and restarts its count and clock) once enough play has gone by since
  // it last passed: the interstitial's after 7 runs or 300 s, the video's after 20 runs and 600 s.
  bool CheckShowAdsInterstitialActivity();
  bool CheckShowAdsVidoeActivity();
  void SetShowRewardAdsCount();  // one more watched video, this process and in total
  void SetScore(int32_t score);
  bool CheckRatingActivity() const;
  void CheckAchievements();  // Achievements.cpp
  bool IsInitialized() const { return _isInitialized; }

  // --- cloud save (DataManagerCloud.cpp): the ends of SocialManager's saved-games chains ---
  // The confirmed "SAVE THE DATA?": the write chain, under the loading cover while it runs.
  void CloudSave();
  // The read chain's end: the loaded text replaces the save file and the store's values, then
  // the main scene starts again. A text that does not decode as a save record is refused through
  // ErrorCallback: the file and the values stay as they were, and nothing restarts.
  void LoadSuccess(const std::string& value);
  // Both directions' error handler: the cover comes down; the message goes to the log.
  void ErrorCallback(const std::string& msg);
  static constexpr const char* kLoadedDataRefused = " LoadSuccess ... Saved Data refused :: ";

  // --- remote ad configuration operations ---
  rebound::Task InitTotalAdsManager();  // started by Initialize
  void AdsModuleDataLoad();
  rebound::Task GetGeoIP();  // one attempt
  void GetAdsModuleData(const std::string& countryCode);
  void CountryCodeDataSingleCallback(const std::vector<SheetManager::CountryCodeInfoData>& countryCodeArray);
  void RetrieveAdsDataListCallback(const std::vector<SheetManager::AdsInfoData>& adsInfoArray);
  // The three lists a tier's rows give, each highest percentage first (equal ones in table order).
  struct TierLists {
    std::vector<VideoAdsData> video;
    std::vector<PanelAdsData> panel;
    std::vector<BannerAdsData> banner;
  };
  static TierLists BuildTierLists(const std::vector<SheetManager::AdsInfoData>& rowsOfTier, int32_t tier);
  void SetAdsModuleComplete(const std::string& msg);  // no flow calls it

  // --- play clock operations ---
  double CurrentPlayTime() const { return _currentPlayTime; }
  void SetCurrentPlayTime(double t) { _currentPlayTime = t; }
  bool IsNetworkConnected();
  rebound::Task NetWorkCheckInterval();
  void Update() override;  // the clock step
  void OnDisable() override;
  void EventLog_LogOut();
  void EventLog_Login();
  void GameQuit();
  rebound::Task QuitDirection();
  int32_t GetLevel() const;
  double GetTimeStamp() const;
  double GetIntervalTimeStamp(double subtractionTime) const;
  static LocalDateTime UnixTimeStampToDateTime(double unixTimeStamp);
  std::string LoginIntervalToDay() const;

 private:
  void SetUpNewPlayer();
  void RecoverFromUnreadableSave(const std::string& reason);
  void RemoveStaleTemporaries(rebound::Context& ctx);
  void TellSaveProblem();
  GameInfoData ToRecord() const;
  // The save file's one string replaced by `text`: checked as a whole record first (throws then,
  // nothing changed), written atomically, then every saved value taken from it.
  void Replace_GameInfo(const std::string& text);
  SaveKey Key() const { return CheckedSaveKey(aesKey, aesIV); }
  // The ad configuration chain's end: both completion flags, then the `adconfig` trace line.
  void EndAdsModuleLoad();
  void SetAdsDataFlags();
  void TraceAdsConfig() const;

  static std::vector<std::string> AchievementIds();  // the GPGSIds achievements, in table order
  static std::vector<int32_t> AchievementThresholds();
  int32_t _achievementsCnt = kAchievementCount;
  bool _isInitialized = false;
  double _currentPlayTime = 0.0;
  bool _isConnected = false;
  bool _isReConnectionCheckInterval = false;
  bool _lastLog = false;
  GeoData _geoData;
  int _geoIpAttempts = 0;         // attempts started in this process
  int _geoIpAnswersHandled = 0;   // attempts whose answer has come
  double _geoIpRetryPause = 1.0;  // seconds before the next retry of an unsuccessful answer
};

}  // namespace game
