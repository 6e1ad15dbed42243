// The desktop Audience Network backend: house ads drawn in the window (engine/services/desktop/HouseAds.h),
// with the network's settings under "ads.audienceNetwork.".
//
// Implements:
// - ad views 50 dp high across the canvas, their top edge at the y given to Show (canvas pixels
//   from the top, kept on the canvas). A view shows once it is both loaded and asked to show;
//   its first showing after each load logs an impression (willLogImpression); a tap on it is
//   didClick;
// - interstitials: valid from didLoad until shown; Show puts up the full-screen ad and logs its
//   impression; "ad_action" is didClick; "ad_close" takes it down (the network has no callback
//   for that). Show while not valid does nothing but say so in the log;
// - each load answers didLoad or didFailWithError (the failure setting's message, or "No fill"
//   by the fill rate) "ads.audienceNetwork.loadTime" seconds of unscaled game time later.
// Every callback arrives on the main thread through the context's queue, never inside the call
// that caused it. A disposed view or interstitial calls nothing more and leaves the screen.
// Not implemented: other sizes, native ads, rewarded video (the network's client offers none).
#pragma once
#include <memory>
#include <string>

#include "engine/services/Advertising.h"

namespace rebound {

class Context;

class DesktopAudienceNetwork final : public AudienceNetworkClient {
 public:
  explicit DesktopAudienceNetwork(Context& ctx);
  ~DesktopAudienceNetwork() override;
  std::shared_ptr<AdView> CreateAdView(const std::string& placementId, Callbacks callbacks) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& placementId,
                                                     Callbacks callbacks) override;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rebound
