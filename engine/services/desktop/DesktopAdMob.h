// The desktop AdMob backend: house ads drawn in the window (engine/services/desktop/HouseAds.h), with
// the network's settings under "ads.admob.".
//
// Implements:
// - banner views: the smart banner across the bottom of the canvas (full width, 50 dp high). As
//   the SDK does, a loaded view shows by itself unless hidden; Show and Hide switch it; a tap
//   on it raises Opening, LeavingApplication and Closed (nothing is opened, so the player is
//   back at once);
// - interstitials: loaded is true from the Loaded event until the ad is shown; Show puts up the
//   full-screen ad (Opening), "ad_close" takes it down (Closed), "ad_action" raises
//   LeavingApplication. Show before the ad has loaded does nothing but say so in the log;
// - the shared rewarded video: Show puts up the video screen (Opening, Started); when its
//   count-down ("ads.admob.videoCountdown") ends it raises Rewarded (type "Reward", amount 1) and
//   shows "ad_close", which raises Closed. The video cannot be closed before its reward;
//   "ad_action" raises LeftApplication. A new load replaces one in flight;
// - each load answers Loaded or FailedToLoad (the failure setting's message, or "No fill" by the
//   fill rate) "ads.admob.loadTime" seconds of unscaled game time after it was asked.
//
// Threads: as on a phone, every event is raised on the backend's own thread, so listeners must
// hand their effects to the main thread (OnMainThread). In step with the frame loop (a
// MainThreadQueue stepper): each frame hands the thread the frame's unscaled game time, the thread
// raises every event due by then while the frame goes on, and the next frame waits for it before
// the queue runs. So an event due at frame N is raised in frame N and whatever its listener posts
// runs in frame N+1, in every run. Calls into the backend wait for the thread the same way, so
// what IsLoaded says does not depend on the thread's pace either. Calls from another thread
// (a listener that did not hand over) are carried to the main thread. A destroyed view or
// interstitial raises nothing more; events raised before it was destroyed may still be in the
// queue. The thread is joined when the backend ends.
// Not implemented: ad sizes and positions other than the bottom smart banner, request options,
// real creatives, impressions and clicks reported to anyone.
#pragma once
#include <memory>
#include <string>

#include "engine/services/Advertising.h"

namespace rebound {

class Context;

class DesktopAdMob final : public AdMobClient {
 public:
  explicit DesktopAdMob(Context& ctx);
  DesktopAdMob(const DesktopAdMob&) = delete;
  ~DesktopAdMob() override;

  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position,
                                               AdListener listener) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                     AdListener listener) override;
  RewardBasedVideoAd& RewardBasedVideo() override;

  struct Core;

 private:
  class Video;
  std::shared_ptr<Core> core_;
  std::unique_ptr<Video> video_;
};

}  // namespace rebound
