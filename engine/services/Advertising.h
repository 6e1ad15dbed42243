// The three ad networks as client interfaces, each shaped like that network's own client library:
//
// - AdMobClient: banner views, interstitials and the one shared rewarded-video object. AdMob
//   raises its events on a thread of its own, as the phone SDK does: a listener runs on that
//   thread, and whoever owns main-thread state hands the event over through the context's
//   MainThreadQueue (OnMainThread below does exactly that).
// - AudienceNetworkClient: banner ad views and interstitials. Its callbacks arrive on the main
//   thread, never from inside the call that caused them.
// - AdColonyClient: configuration for an app and its zones, interstitial (video) ad requests and
//   showing a received ad, with process-wide events. Its events arrive on the main thread, never
//   from inside the call that caused them.
//
// The null backends, the default in every context, serve nothing: every load or request fails
// ("no ad network") later on the main thread, nothing is ever shown or rewarded, a configuration
// completes with no zones. They never throw.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/MainThreadQueue.h"

namespace rebound {

// Wraps `f` so that each call posts it, with copies of its arguments, to the main thread.
template <class... A>
std::function<void(A...)> OnMainThread(MainThreadQueue& queue, std::function<void(A...)> f);

class AdMobClient {
 public:
  struct AdRequest {};  // built with no options: no targeting, keywords, test devices or extras
  enum class AdSize { SmartBanner };
  enum class AdPosition { Bottom };
  enum class AdEvent { Loaded, FailedToLoad, Opening, Closed, LeavingApplication };
  enum class VideoEvent { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed, LeftApplication };
  // What an event carries: the object that raised it, the arguments' text form, and for a failure
  // the network's message, for a reward its type and amount.
  struct EventArgs {
    std::string sender;
    std::string text;
    std::string message;
    std::string rewardType;
    double rewardAmount = 0;
  };
  using AdListener = std::function<void(AdEvent, const EventArgs&)>;
  using VideoListener = std::function<void(VideoEvent, const EventArgs&)>;

  class BannerView {
   public:
    virtual ~BannerView() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Destroy() = 0;  // after this the view shows nothing and raises no event
  };
  class InterstitialAd {
   public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
  };
  class RewardBasedVideoAd {
   public:
    virtual ~RewardBasedVideoAd() = default;
    // Each call adds a further listener; every listener receives every later event.
    virtual void AddListener(VideoListener listener) = 0;
    virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
  };

  virtual ~AdMobClient() = default;
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position, AdListener listener) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                             AdListener listener) = 0;
  // The network's one shared rewarded-video object.
  virtual RewardBasedVideoAd& RewardBasedVideo() = 0;
};

class AudienceNetworkClient {
 public:
  struct Callbacks {
    std::function<void()> didLoad;
    std::function<void(const std::string& error)> didFailWithError;
    std::function<void()> willLogImpression;
    std::function<void()> didClick;
  };
  class AdView {
   public:
    virtual ~AdView() = default;
    virtual void LoadAd() = 0;
    virtual void Show(double y) = 0;  // at vertical position `y` in pixels from the top
    virtual void Dispose() = 0;       // after this the view shows nothing and raises no callback
  };
  class InterstitialAd {
   public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd() = 0;
    virtual bool IsValid() const = 0;  // loaded and not yet shown
    virtual void Show() = 0;
    virtual void Dispose() = 0;
  };

  virtual ~AudienceNetworkClient() = default;
  // The banner size of height 50.
  virtual std::shared_ptr<AdView> CreateAdView(const std::string& placementId, Callbacks callbacks) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& placementId,
                                                             Callbacks callbacks) = 0;
};

class AdColonyClient {
 public:
  enum class AdOrientation { All };
  struct AppOptions {
    std::string userId;
    AdOrientation orientation = AdOrientation::All;
  };
  struct AdOptions {
    bool showPrePopup = false;
    bool showPostPopup = false;
  };
  // A received ad, good for one show until it expires.
  struct InterstitialAd {
    std::string id;
    std::string zoneId;
  };
  using Ad = std::shared_ptr<const InterstitialAd>;
  // The process-wide events; an empty member is not called.
  struct Events {
    std::function<void(const std::vector<std::string>& zoneIds)> onConfigurationCompleted;
    std::function<void(Ad)> onRequestInterstitial;
    std::function<void(const std::string& zoneId)> onRequestInterstitialFailed;
    std::function<void(Ad)> onOpened;
    std::function<void(Ad)> onClosed;
    std::function<void(Ad)> onExpiring;
    std::function<void(const std::string& zoneId, bool success, const std::string& name, int amount)>
        onRewardGranted;
    std::function<void(const std::string& type, const std::string& message)> onCustomMessage;
  };

  virtual ~AdColonyClient() = default;
  // Replaces the subscribed events.
  virtual void SetEvents(Events events) = 0;
  virtual void Configure(const std::string& appId, const AppOptions& options,
                         const std::vector<std::string>& zoneIds) = 0;
  virtual void RequestInterstitialAd(const std::string& zoneId, const AdOptions& options) = 0;
  virtual void ShowAd(const Ad& ad) = 0;
};

// The context's ad networks, each a null backend until the app or a test installs another.
struct AdNetworks {
  explicit AdNetworks(MainThreadQueue& queue);
  std::unique_ptr<AdMobClient> admob;
  std::unique_ptr<AudienceNetworkClient> audienceNetwork;
  std::unique_ptr<AdColonyClient> adColony;
};

std::unique_ptr<AdMobClient> MakeNullAdMob(MainThreadQueue& queue);
std::unique_ptr<AudienceNetworkClient> MakeNullAudienceNetwork(MainThreadQueue& queue);
std::unique_ptr<AdColonyClient> MakeNullAdColony(MainThreadQueue& queue);

template <class... A>
std::function<void(A...)> OnMainThread(MainThreadQueue& queue, std::function<void(A...)> f) {
  return [&queue, f = std::move(f)](A... args) {
    queue.Post([f, ... copies = std::decay_t<A>(args)]() mutable { f(copies...); });
  };
}

}  // namespace rebound
