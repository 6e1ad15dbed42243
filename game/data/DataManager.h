// The data store: the player's lasting values and the save file, the device id, the ad
// configuration the remote tables give, the play clock with its reachability hold, the login and
// logout records and the quit sequence. One behaviour in several files: DataManager.cpp (the
// store and its file), AdsModuleData.cpp (the ad configuration), PlayClock.cpp (the clock, the
// records, the quit), DataManagerCloud.cpp (the cloud save's ends) and Achievements.cpp.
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
#include "game/data/GeoData.h"
#include "game/data/SaveFile.h"
#include "game/data/TimeText.h"

namespace game {

class DataManager : public Singleton::SB<DataManager> {
 public:
  explicit DataManager(const rebound::Context& ctx);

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
  using GeoData = game::GeoData;               // the geo-IP answer (GeoData.h)
  bool IsAdsDataLoadComplete = false;          // the chain has ended in this process
  std::vector<VideoAdsData> VideoAdsDataList;  // the tier's networks, highest percentage first
  std::vector<PanelAdsData> PanelAdsDataList;
  std::vector<BannerAdsData> BannerAdsDataList;
  SheetManager::CountryCodeInfoData CurrentCountryCodeData;

  // --- the login and logout records (PlayClock.cpp) ---
  std::optional<rebound::AnalyticsMap> EventData_LogIn;
  std::optional<rebound::AnalyticsMap> EventData_LogOut;
  // The wall clock of the time stamps, the records and the device id (tests freeze it).
  std::function<WallClock::time_point()> wallClock = [] { return WallClock::now(); };

  // --- what the player is told about the save file (a toast; off Android the alert popup too) ---
  // Set when Initialize found the save file unreadable: why, and where the file went.
  std::string LoadProblem;
  // What the player is told about it: this sentence, then where the old file was kept, so that it
  // can be recovered (with the key it was written with: `rebound save decode FILE --set
  // save.aesKey=...`) before it is forgotten.
  static constexpr const char* kUnreadableMessage = "Save data could not be read. Starting as a new player.";
  std::string LoadAlert;
  // Set by the first save of this launch that could not be written: why. The player is told once;
  // later failures reach only the log.
  std::string SaveProblem;
  static constexpr const char* kSaveFailedMessage = "Save data could not be written. Progress may be lost.";

  // --- store operations ---
  // Once. Refuses a missing or malformed key or IV before any file is touched, and removes the
  // temporaries an interrupted save left. An unreadable save file is renamed aside
  // ("GameInfo.dat.bad", ".bad2", ...), never deleted, and the game starts as a new player; a new
  // player whose first file cannot be written plays on in memory (logged).
  void Initialize();
  void Load_GameInfo();  // throws SaveFileError / std::runtime_error; no field changes then
  // Replaces the file atomically (temporary file, flush, rename); throws std::runtime_error when
  // it cannot be written, or would be larger than the start reads (the file then stays as it was).
  void Save_GameInfo();
  // Save_GameInfo for a save no caller can act on: a failure is logged, naming `what` was saved,
  // and the values stay in memory for the next save to try again.
  void SaveOrLog(const std::string& what);
  std::string AES_encrypt(const std::string& Input) const;
  std::string AES_decrypt(const std::string& Input) const;
  static std::string ConvertLIstToString(const std::vector<int32_t>& list);
  static std::vector<int32_t> ConvertStringToListInt(const std::string& str);
  static std::vector<int32_t>& FixListValueCount(std::vector<int32_t>& list, int32_t maxCnt);
  // The preference "ID", or a new id stored there when it holds none; the numbers in a new one
  // saturate rather than overflow.
  std::string GetUniqueID() const;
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
  // One attempt. An unsuccessful answer is asked again after a pause of 1 s doubling to 64 s, a
  // rate limit (HTTP 429) after the server's Retry-After (at least that pause, at most 10
  // minutes); a transport error or another HTTP error status ends the chain. An attempt past 10 s
  // starts one further attempt (in a later frame than any attempt's start) and still handles its
  // own answer when it comes.
  rebound::Task GetGeoIP();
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
  std::string LoginIntervalToDay() const;  // days since the last logout, rounded, saturating

 private:
  void SetUpNewPlayer();
  void RecoverFromUnreadableSave(const std::string& reason);
  void RemoveStaleTemporaries(rebound::Context& ctx);
  void TellSaveProblem();
  GameInfoData ToRecord() const;
  // The save file's one string replaced by `text`: checked first as the start would read the file
  // it makes (its size included; throws then, nothing changed), written atomically, then every
  // saved value taken from it.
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
  int _geoIpAttempts = 0;           // attempts started in this process
  int _geoIpAnswersHandled = 0;     // attempts whose answer has come
  uint64_t _geoIpAttemptFrame = 0;  // the frame the latest attempt started in
  double _geoIpRetryPause = 1.0;    // seconds before the next retry of an unsuccessful answer
};

}  // namespace game
