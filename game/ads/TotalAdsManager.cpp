/*
 * Decides which ad network serves each banner, interstitial or reward video, and handles the
 * outcome. The percent setters turn DataManager's records into share lists; once a list is
 * complete, WeightedDraw picks an entry from it, and until then a fixed choice is used. Entry
 * numbers are AdsModuleType values and must follow the order of ModuleNames. For a reward video,
 * GetRewardVideoType must run before ShowAds, which reads the type it stored. Video results come
 * back through callbacks that lift the loading cover before a watched video leads to AdsComplete.
 */
#include "game/ads/TotalAdsManager.h"

#include <algorithm>
#include <memory>

#include "engine/core/Context.h"
#include "game/ads/AdColonyManager.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/FAManager.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/core/Singleton.h"
#include "game/data/DataManager.h"
#include "game/ui/ShowToast.h"
#include "game/ui/UIManager.h"

namespace game {

namespace {
constexpr size_t kGA = static_cast<size_t>(TotalAdsManager::AdsModuleType::GA);
constexpr size_t kFA = static_cast<size_t>(TotalAdsManager::AdsModuleType::FA);
constexpr int kAdMobClosed = AdMobManager::kVideoClosed;
constexpr int kAdMobNotLoaded = AdMobManager::kVideoNotLoaded;

void Cover(bool on) {
  if (LoadingScreenManager* cover = LoadingScreenManager::Instance()) cover->OnLoadingScreenCover(on);
}
}  // namespace

TotalAdsManager& TotalAdsManager::Instance() { return Singleton::Plain<TotalAdsManager>(); }

void TotalAdsManager::Initialize() {
  if (_isInitialized) return;
  SetBaseAdsType();
  if (AdMobManager* admob = AdMobManager::Instance()) admob->Initialize();
  if (FAManager* fa = FAManager::Instance()) fa->Initialize();
  _isInitialized = true;
}

const std::vector<std::string>& TotalAdsManager::ModuleNames() {
  static const std::vector<std::string> names = {"GA", "FA"};
  return names;
}

void TotalAdsManager::SetBaseAdsType() { _adsModuleTypeStringArray = ModuleNames(); }

// Does nothing until the ads data is loaded and the tier is 0 to 2, then builds the banner shares
// alone; the interstitial and video lists have their own setters.
void TotalAdsManager::SetAdsModule() {
  const DataManager* data = DataManager::Instance();
  if (!data || !data->IsAdsDataLoadComplete) return;
  if (data->CurrentAdsTearNumber < 0 || data->CurrentAdsTearNumber > 2) return;
  SetBannerPercent();
}

template <class Record>
std::optional<std::vector<int>> TotalAdsManager::FixedShares(const std::vector<Record>& records,
                                                             const std::vector<std::string>& names,
                                                             const Warn& warn) {
  std::vector<int> built;
  for (const std::string& name : names) {
    // The first record with the name wins; a name without a record gets 0, which keeps its place
    // in the list but takes it out of the draw.
    const auto it =
        std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.type == name; });
    int percent = it == records.end() ? 0 : it->percent;
    if (percent < 0 || percent > 100) {
      warn("share of " + name + " out of 0..100: " + std::to_string(percent));
      percent = std::clamp(percent, 0, 100);
    }
    built.push_back(percent);
  }
  return SetFixPercent(std::move(built));
}

template std::optional<std::vector<int>> TotalAdsManager::FixedShares(
    const std::vector<DataManager::VideoAdsData>&, const std::vector<std::string>&, const Warn&);
template std::optional<std::vector<int>> TotalAdsManager::FixedShares(
    const std::vector<DataManager::PanelAdsData>&, const std::vector<std::string>&, const Warn&);
template std::optional<std::vector<int>> TotalAdsManager::FixedShares(
    const std::vector<DataManager::BannerAdsData>&, const std::vector<std::string>&, const Warn&);

template <class Record>
void TotalAdsManager::BuildPercentList(const std::vector<Record>& records, std::vector<int>& list,
                                       bool& complete, const char* kind) {
  if (records.empty()) return;
  if (_adsModuleTypeStringArray.empty()) SetBaseAdsType();
  std::optional<std::vector<int>> fixed =
      FixedShares(records, _adsModuleTypeStringArray,
                  [this, kind](const std::string& line) { ctx_.log.Warning(kind + (" " + line)); });
  // Without a positive share the old list and its complete flag stay as they were, so draws go on
  // as before.
  if (!fixed) return;
  list = std::move(*fixed);
  complete = true;
}

void TotalAdsManager::SetBannerPercent() {
  if (const DataManager* data = DataManager::Instance())
    BuildPercentList(data->BannerAdsDataList, _bannerPercentList, _isBannerPerSettingComplete, "banner");
}

void TotalAdsManager::SetInterstitialPercent() {
  if (const DataManager* data = DataManager::Instance())
    BuildPercentList(data->PanelAdsDataList, _interstitialPercentList, _isPanelPerSettingComplete,
                     "interstitial");
}

void TotalAdsManager::SetVideoPercent() {
  if (const DataManager* data = DataManager::Instance())
    BuildPercentList(data->VideoAdsDataList, _vidoePercentList, _isVideoPerSettingComplete, "video");
}

// Brings the shares near 100 by adding or taking the same whole number on each non-zero entry.
// {30, 20} sums to 50, so d is 50 / 2 = 25 and the result is {55, 45}; {80, 60} gives d = 20 and
// {60, 40}. The division drops the remainder: {33, 34} gets 16 each and ends as {49, 50}. Zeros
// stay zero, and a list without a positive sum has no result.
std::optional<std::vector<int>> TotalAdsManager::SetFixPercent(std::vector<int> list) {
  int sum = 0, zeros = 0;
  for (int p : list) {
    sum += p;
    zeros += p == 0;
  }
  const int k = static_cast<int>(list.size()) - zeros;
  if (sum <= 0 || k == 0) return std::nullopt;
  if (sum == 100) return list;
  const int d = (sum < 100 ? 100 - sum : sum - 100) / k;
  for (int& p : list)
    if (p != 0) p += sum < 100 ? d : -d;
  return list;
}

// Tier 0 means an interstitial, tier 2 draws (with AdsVideoPercent 30, a roll of 30 gives video
// and 31 an interstitial), and tier 1, other tiers or no data mean video. Null data gives tier -1,
// so the tier 2 branch can use data unchecked.
TotalAdsManager::AdsType TotalAdsManager::GetRewardVideoType() {
  const DataManager* data = DataManager::Instance();
  const int tier = data ? data->CurrentAdsTearNumber : -1;
  if (tier == 0)
    _curRewardVideoType = AdsType::Panel;
  else if (tier == 2)
    _curRewardVideoType =
        ctx_.random.Range(1, 101) <= data->AdsVideoPercent ? AdsType::Video : AdsType::Panel;
  else
    _curRewardVideoType = AdsType::Video;
  return _curRewardVideoType;
}

// ---- requests ----

void TotalAdsManager::ShowAds(AdsType type, bool isOn) {
  switch (type) {
    case AdsType::Banner:
      if (isOn) {
        if (IsActiveBanner) return;
        ShowBanner(true);
        IsActiveBanner = true;
      } else {
        ShowBanner(false);
        IsActiveBanner = false;
      }
      return;
    case AdsType::Panel:
      ShowInterstitial(isOn);
      return;
    case AdsType::Video:
      // Uses the type GetRewardVideoType stored last, so a video request may be served by an
      // interstitial; isOn then says whether that one earns the reward.
      if (_curRewardVideoType == AdsType::Video) {
        _isReward = isOn;
        ShowRewardVideo();
      } else if (_curRewardVideoType == AdsType::Panel) {
        ShowInterstitial(isOn);
      }
      return;
  }
}

// Subtracts the shares one by one from 100 and offers take the first entry whose bound the roll
// reaches. With {60, 40} the bounds are 40 and 0: a roll of 75 takes entry 0, a roll of 25 entry
// 1. False means that no attempt found a taker.
bool TotalAdsManager::WeightedDraw(const std::vector<int>& list, const char* logLabel,
                                   const std::function<bool(size_t)>& take) {
  if (list.empty()) return true;  // nothing to draw from: nothing happens, nothing is told
  double t = 0.0;
  for (int attempt = 0; attempt < kMaxDrawAttempts; ++attempt) {
    // The loop runs within one call, so this adds the same frame time per attempt and measures no
    // real waiting; kMaxDrawAttempts ends the loop even when deltaTime is 0.
    t += ctx_.time.deltaTime;
    const int a = ctx_.random.Range(1, 101);
    int b = 100;
    for (size_t i = 0; i < list.size(); ++i) {
      // Without this skip a leading zero share would have the bound 100, and a roll of 100 would
      // pick it.
      if (list[i] == 0) continue;
      b -= list[i];
      if (logLabel)
        ctx_.log.Info(std::string(logLabel) + std::to_string(i) + "] : " + std::to_string(a) +
                      " >=  " + std::to_string(b) + " // [ " + std::to_string(list[i]) + " ]");
      if (a < b) continue;
      if (take(i)) return true;
      break;  // the entry's network declined: this attempt ends
    }
    if (t > kDrawTimeLimit) break;
  }
  return false;
}

void TotalAdsManager::ShowBanner(bool onBanner) {
  if (!onBanner) {
    if (_previousBannerType == AdsModuleType::FA) {
      if (FAManager* fa = FAManager::Instance()) fa->ShowBanner(false);
    } else if (AdMobManager* admob = AdMobManager::Instance()) {
      admob->ShowBanner(false);
    }
    return;
  }
  // True means the entry was chosen, not that an ad loaded; a network that fails later is not
  // replaced by another draw.
  const auto showOn = [this](size_t entry) {
    if (entry == kGA) {
      _previousBannerType = AdsModuleType::GA;
      if (AdMobManager* admob = AdMobManager::Instance()) admob->ShowBanner(true);
      return true;
    }
    if (entry == kFA) {
      _previousBannerType = AdsModuleType::FA;
      if (FAManager* fa = FAManager::Instance()) fa->ShowBanner(true);
      return true;
    }
    return false;
  };
  if (!_isBannerPerSettingComplete) {
    showOn(kGA);
    return;
  }
  if (!WeightedDraw(_bannerPercentList, nullptr, showOn)) AdsLoadFailedMessage(AdsType::Banner);
}

void TotalAdsManager::ShowInterstitial(bool isReward) {
  ctx_.log.Info(" -- ShowInterstitial()");
  const bool fixed = !_isPanelPerSettingComplete;
  // This request's answer; a second answer to the same request is ignored.
  auto answered = std::make_shared<bool>(false);
  // The flag is shared because the networks hold copies of this function, and FAManager can report
  // false at a load failure and again when its wait ends. The first answer decides. AdsComplete
  // runs only for a success with isReward, and the toast appears only while no share list is in
  // use.
  const std::function<void(bool)> done = [isReward, fixed, answered](bool success) {
    if (*answered) return;
    *answered = true;
    if (!success && fixed) ShowToast::Instance().OnMessage("Interstitial Load Fail.");
    if (success && isReward) TotalAdsManager::Instance().AdsComplete();
  };
  const auto showOn = [&done](size_t entry) {
    if (entry == kGA) {
      if (AdMobManager* admob = AdMobManager::Instance()) admob->ShowInterstitial(done);
      return true;
    }
    if (entry == kFA) {
      if (FAManager* fa = FAManager::Instance()) fa->ShowInterstitial(done);
      return true;
    }
    return false;
  };
  if (fixed) {
    showOn(kGA);
    return;
  }
  if (!WeightedDraw(_interstitialPercentList, "Setting Interstitial[", showOn))
    AdsLoadFailedMessage(AdsType::Panel);
}

void TotalAdsManager::ShowRewardVideo() {
  ctx_.log.Info(" -- ShowRewardVideo()");
  // Each way out has to lift this cover again: the result callbacks do so, and VideoFailed does
  // when nothing could be played.
  Cover(true);
  if (!_isVideoPerSettingComplete) {
    VendorAdsManager* vendor = VendorAdsManager::Instance();
    AdMobManager* admob = AdMobManager::Instance();
    if (vendor && vendor->IsVideoLoaded())
      PlayVendorVideo(*vendor);
    else if (AdColonyManager::Instance().IsVideoAdsLoaded())
      PlayAdColonyVideo();
    else if (admob && admob->IsInitialized() && admob->IsVideoLoaded())
      admob->PlayVideo(
          [](int r, const std::string& m) { TotalAdsManager::Instance().AdMobResultCallback(r, m); });
    else
      VideoFailed();
    return;
  }
  const auto playOn = [this](size_t entry) {
    if (entry == kGA) {
      AdMobManager* admob = AdMobManager::Instance();
      if (!admob || !admob->IsVideoLoaded()) return false;
      admob->PlayVideo(
          [](int r, const std::string& m) { TotalAdsManager::Instance().AdMobResultCallback(r, m); });
      return true;
    }
    // In the video draw this entry stands for AdColony, not for FAManager. A network without a
    // loaded video declines, and WeightedDraw rolls again.
    if (entry == kFA) {
      if (!AdColonyManager::Instance().IsVideoAdsLoaded()) return false;
      PlayAdColonyVideo();
      return true;
    }
    return false;
  };
  // BuildPercentList sets the complete flag only with a non-empty list; an empty one would make
  // WeightedDraw return true and leave the cover up.
  if (!WeightedDraw(_vidoePercentList, "Video Setting - [", playOn)) VideoFailed();
}

void TotalAdsManager::PlayVendorVideo(VendorAdsManager& vendor) {
  using Result = VendorAdsManager::ShowResult;
  // The reward and the close arrive as separate codes, so the flag carries the first to the
  // second: rewarded then closed gives Finished, closed alone gives Skipped. Codes other than
  // those tested below are ignored.
  auto rewarded = std::make_shared<bool>(false);  // this play's reward so far
  vendor.PlayVideo([rewarded](int code, const std::string&) {
    if (code == AdMobManager::kVideoRewarded) *rewarded = true;
    if (code == kAdMobClosed)
      TotalAdsManager::Instance().VendorAdsResultCallback(*rewarded ? Result::Finished : Result::Skipped);
    if (code == kAdMobNotLoaded || code == AdMobManager::kVideoFailedToLoad)
      TotalAdsManager::Instance().VendorAdsResultCallback(Result::Failed);
  });
}

void TotalAdsManager::PlayAdColonyVideo() {
  AdColonyManager::Instance().RequestAd([](bool ready) {
    if (ready)
      AdColonyManager::Instance().PlayVideo(
          [](int r) { TotalAdsManager::Instance().AdColonyResultCallback(r); });
    else
      TotalAdsManager::Instance().VideoFailed();
  });
}

void TotalAdsManager::VideoFailed() {
  Cover(false);
  AdsLoadFailedMessage(AdsType::Video);
}

// ---- results ----

void TotalAdsManager::VideoWatched() {
  if (!_isReward) {
    AdsComplete();
    return;
  }
  const DataManager* data = DataManager::Instance();
  SetReward(data ? data->ShowAdsReward_Video : 0);
}

void TotalAdsManager::AdMobResultCallback(int result, const std::string& msg) {
  ctx_.log.Info(" AdMob ResultCallback >> [ " + std::to_string(result) + " ] :: [ " + msg + " ]");
  // Lifted for any code, while only a close counts as watched and only kAdMobNotLoaded brings up
  // the message.
  Cover(false);
  if (result == kAdMobClosed) {
    VideoWatched();
  } else if (result == kAdMobNotLoaded) {
    AdsLoadFailedMessage(AdsType::Video);
  }
}

void TotalAdsManager::AdColonyResultCallback(int result) {
  ctx_.log.Info(" AdColony ResultCallback >> [ " + std::to_string(result) + " ] ");
  Cover(false);
  if (result == AdColonyManager::kClosed) {
    VideoWatched();
  } else if (result == AdColonyManager::kNoAd) {
    AdsLoadFailedMessage(AdsType::Video);
  }
}

void TotalAdsManager::VendorAdsResultCallback(VendorAdsManager::ShowResult result) {
  ctx_.log.Info(VendorAdsManager::ToString(result));
  Cover(false);
  // Finished and Skipped are treated alike: a skipped video also goes to VideoWatched.
  if (result == VendorAdsManager::ShowResult::Failed) {
    AdsLoadFailedMessage(AdsType::Video);
  } else {
    VideoWatched();
  }
}

void TotalAdsManager::AdsLoadFailedMessage(AdsType type) {
  switch (type) {
    case AdsType::Banner:
      ShowToast::Instance().OnMessage("Banner Loading Failed.");
      return;
    case AdsType::Panel:
      if (UIManager* ui = UIManager::Instance()) ui->OnPopupAlert(true, "Interstitial Loading Failed.");
      return;
    case AdsType::Video:
      if (UIManager* ui = UIManager::Instance()) ui->OnPopupAlert(true, "Reward Video Loading Failed.");
      return;
  }
}

void TotalAdsManager::SetReward(int) { AdsComplete(); }  // the amount is not applied

void TotalAdsManager::AdsComplete() {
  DataManager* data = DataManager::Instance();
  if (!data) return;
  data->SetShowRewardAdsCount();
  // A std::exception from saving is logged and goes no further, so it does not pass into the
  // network callback that led here.
  try {
    data->Save_GameInfo();
  } catch (const std::exception& e) {
    ctx_.log.Error(std::string("saving the game info failed: ") + e.what());
  }
}

}  // namespace game
