#include "game/ads/TotalAdsManager.h"

#include "engine/core/Context.h"

namespace game {

TotalAdsManager& TotalAdsManager::Instance() { return rebound::Context::Current().Plain<TotalAdsManager>(); }

void TotalAdsManager::ShowAds(AdsType type, bool isOn) {
  if (type != AdsType::Banner) return;  // interstitials and videos have no caller in the game flow
  if (isOn) {
    if (IsActiveBanner) return;
    ShowBanner(true);
    IsActiveBanner = true;
  } else {
    ShowBanner(false);
    IsActiveBanner = false;
  }
}

void TotalAdsManager::ShowBanner(bool isOn) {
  rebound::Context::Current().log.Info(isOn ? "banner: requested" : "banner: hidden");
}

}  // namespace game
