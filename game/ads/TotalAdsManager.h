// The ad mediation: the one place where the game asks for an ad. A request names a kind (banner,
// interstitial, rewarded video) and show or hide; the manager picks the network, hands the request
// to that network's adapter and ends a video by lowering the loading cover, counting the view and
// telling the player of a failure. A plain manager (TotalAdsManager::Instance()).
//
// A kind's network is fixed (or a fixed order) until its percentage list is built from the
// player's tier's ad tables; then a weighted draw picks it. The game flow asks for one thing only:
// the banner, on the first entry to the title screen.
//
// Decisions and safety measures:
// - the weighted draw gives up after kMaxDrawAttempts attempts as well as after 10 s of
//   accumulated frame time, so a frame time of 0 cannot keep it going;
// - a percentage list is built afresh each time (never appended to), and each share is kept
//   within 0..100;
// - in the video draw, entry GA stands for the AdMob adapter and entry FA for AdColony (Audience
//   Network has no rewarded video; the vendor adapter plays AdMob's shared video);
// - every video failure, also those found before any network answered, lowers the loading cover;
// - the vendor path reports to VendorAdsResultCallback: the vendor adapter's close after a reward
//   is Finished, a close without one Skipped, no video Failed;
// - each interstitial request acts on its first answer only, so a second failure report (the
//   adapters' waits report again when they run out) shows no second message.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/VendorAdsManager.h"

namespace rebound {
class Context;
}

namespace game {

class TotalAdsManager {
 public:
  enum class AdsType { Banner = 0, Panel = 1, Video = 2 };
  enum class AdsModuleType { GA = 0, FA = 1 };
  static constexpr int kMaxDrawAttempts = 600;  // what a 60 fps frame time gives within 10 s
  static constexpr double kDrawTimeLimit = 10.0;

  explicit TotalAdsManager(rebound::Context& ctx) : ctx_(ctx) {}
  static TotalAdsManager& Instance();

  bool IsInitialized() const { return _isInitialized; }
  void Initialize();
  void SetBaseAdsType();
  void SetAdsModule();
  void SetBannerPercent();
  void SetInterstitialPercent();
  void SetVideoPercent();
  static std::optional<std::vector<int>> SetFixPercent(std::vector<int> list);
  // The module names in value order ("GA", "FA"): the keys the percentage lists look for.
  static const std::vector<std::string>& ModuleNames();
  // A data list's shares, one per name of `names`, each held within 0..100 (telling `warn`), then fixed;
  // none when they cannot be (the kind keeps its fixed path).
  using Warn = std::function<void(const std::string& line)>;
  template <class Record>
  static std::optional<std::vector<int>> FixedShares(const std::vector<Record>& records,
                                                     const std::vector<std::string>& names, const Warn& warn);
  AdsType GetRewardVideoType();

  void ShowAds(AdsType type, bool isOn);
  void ShowBanner(bool onBanner);
  void ShowInterstitial(bool isReward);
  void ShowRewardVideo();

  void AdMobResultCallback(int result, const std::string& msg);
  void AdColonyResultCallback(int result);
  void VendorAdsResultCallback(VendorAdsManager::ShowResult result);
  void AdsLoadFailedMessage(AdsType type);
  void SetReward(int amount);
  void AdsComplete();

  std::vector<std::string> _adsModuleTypeStringArray;
  bool _isReward = false;
  bool _isInitialized = false;
  bool _isVideoPerSettingComplete = false;
  bool _isPanelPerSettingComplete = false;
  bool _isBannerPerSettingComplete = false;
  std::vector<int> _bannerPercentList;
  std::vector<int> _interstitialPercentList;
  std::vector<int> _vidoePercentList;
  bool IsActiveBanner = false;
  AdsType _curRewardVideoType = AdsType::Banner;
  AdsModuleType _previousBannerType = AdsModuleType::GA;

 private:
  // One percentage per module name, from the first record of `records` with that type.
  template <class Record>
  void BuildPercentList(const std::vector<Record>& records, std::vector<int>& list, bool& complete,
                        const char* kind);
  // The weighted draw over `list`: `take(i)` runs the selected entry's action and answers
  // whether it took it. `logLabel` (may be null) opens the line written per visited entry.
  // False when the draw gave up.
  bool WeightedDraw(const std::vector<int>& list, const char* logLabel,
                    const std::function<bool(size_t)>& take);
  void PlayVendorVideo(VendorAdsManager& vendor);
  void PlayAdColonyVideo();
  void VideoFailed();   // lowers the cover, then tells the player
  void VideoWatched();  // a closed video: SetReward when it counts as rewarded, else AdsComplete

  rebound::Context& ctx_;
};

}  // namespace game
