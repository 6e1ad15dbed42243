// The AdMob adapter: AdMob's banner, interstitial and rewarded video for the mediation (the
// ad work itself is AdMobAds). The one call the game flow makes is the mediation's banner
// request, which lands in ShowBanner(true).
#pragma once
#include "game/ads/AdMobAds.h"

namespace game {

class AdMobManager : public AdMobAds<AdMobManager> {
 public:
  static constexpr const char* kNetwork = "admob";  // in the trace
  // Marks the adapter initialised; it requests no ad.
  void Initialize();
};

}  // namespace game
