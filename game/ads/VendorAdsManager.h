// The vendor adapter: named for the engine vendor's ad network, it does AdMob's ad work exactly
// as the AdMob adapter does (AdMobAds, the same ad unit ids), on fields and tasks of its own.
// Its single instance is a behaviour on a scene object of its own that survives scene changes,
// where its waits run; it has its own accessor (VendorAdsManager::Instance()), not the AdMob
// adapter's, so the two never stand in for each other and the end of one does not end the other.
#pragma once
#include "game/ads/AdMobAds.h"

namespace game {

class VendorAdsManager : public AdMobAds<VendorAdsManager> {
 public:
  static constexpr const char* kNetwork = "vendor";  // in the trace
  // The vendor network's show result.
  enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
  static const char* ToString(ShowResult result);

  // Once: starts loading an interstitial and the shared rewarded video. Logs the AdMob adapter's
  // line on every call.
  void Initialize();
  // A show result: the mediation's own handler of the same name.
  void VendorAdsResultCallback(ShowResult result);
};

}  // namespace game
