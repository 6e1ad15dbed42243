// The desktop AdColony backend: house videos drawn in the window (engine/services/desktop/HouseAds.h),
// with the network's settings under "ads.adColony.".
//
// Implements:
// - configuration: onConfigurationCompleted with the zones asked for, "ads.adColony.loadTime"
//   seconds of unscaled game time later (an empty list configures nothing);
// - requests for a configured zone: onRequestInterstitial with a new ad, or
//   onRequestInterstitialFailed (the failure setting's message, or "No fill" by the fill rate,
//   goes to the log) after the load time; a zone not configured fails at once;
// - showing a received ad: the video screen (onOpened); when its count-down
//   ("ads.adColony.videoCountdown") ends, onRewardGranted (zone, true, "Reward", 1) and "ad_close"
//   shows, which takes it down (onClosed). The video cannot be closed before its reward. Each ad
//   plays once: showing it again, or an ad this backend did not give, raises onExpiring;
// - events from the set last given to SetEvents, as they stand when the event arrives.
// Every event arrives on the main thread through the context's queue, never inside the call.
// Not implemented: the network's pop-ups before and after the video (the options are accepted),
// app options, ads expiring with time, custom messages, the virtual currency server.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Advertising.h"

namespace rebound {

class Context;

class DesktopAdColony final : public AdColonyClient {
 public:
  explicit DesktopAdColony(Context& ctx);
  ~DesktopAdColony() override;
  void SetEvents(Events events) override;
  void Configure(const std::string& appId, const AppOptions& options,
                 const std::vector<std::string>& zoneIds) override;
  void RequestInterstitialAd(const std::string& zoneId, const AdOptions& options) override;
  void ShowAd(const Ad& ad) override;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rebound
