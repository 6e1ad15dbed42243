// Test doubles of the three ad network clients. Nothing loads, fails or closes by itself: a test
// decides when each load succeeds or fails and raises every event, and each double records what
// the game created, loaded, showed, hid and destroyed.
//
// - AdMobDouble raises its events on the thread that calls Raise, as the client's own thread
//   would: a test calling from between frames stands in for that thread. RaiseOnOwnThread runs
//   the raising on the double's own thread instead, concurrently with the frames the test keeps
//   stepping (the hand-over case); Idle() says when everything handed to it has been raised.
//   Its ad objects are safe to raise from one thread while the game calls them on another.
// - AudienceNetworkDouble and AdColonyDouble deliver on the main thread: a test calls their
//   raising operations between frames, never from inside the call that caused them.
#pragma once
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/Advertising.h"

namespace rebound {

class AdMobDouble final : public AdMobClient {
 public:
  // A banner view or an interstitial: one listener, fixed at creation.
  class Ad final : public BannerView, public InterstitialAd {
   public:
    Ad(std::string id, AdListener listener) : adUnitId(std::move(id)), listener_(std::move(listener)) {}
    const std::string adUnitId;
    std::atomic<int> loads = 0;  // LoadAd calls
    std::atomic<int> shows = 0;
    std::atomic<int> hides = 0;
    std::atomic<bool> loaded = false;  // what IsLoaded answers; a show uses it up
    std::atomic<bool> destroyed = false;

    void LoadAd(const AdRequest&) override { ++loads; }
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override;
    void Hide() override { ++hides; }
    void Destroy() override { destroyed = true; }
    // Raises `event` to the listener on the calling thread; nothing once destroyed.
    void Raise(AdEvent event, const EventArgs& args = {});
    void FinishLoad() {  // loaded, then the event
      loaded = true;
      Raise(AdEvent::Loaded);
    }
    void FailLoad(const std::string& message = "no fill");

   private:
    const AdListener listener_;
  };

  class Video final : public RewardBasedVideoAd {
   public:
    std::atomic<int> loads = 0;
    std::atomic<int> shows = 0;
    std::atomic<bool> loaded = false;
    std::string lastAdUnitId;  // main thread

    void AddListener(VideoListener listener) override;
    void LoadAd(const AdRequest&, const std::string& adUnitId) override;
    bool IsLoaded() const override { return loaded; }
    void Show() override;
    size_t ListenerCount() const;
    // Raises `event` to every listener on the calling thread.
    void Raise(VideoEvent event, const EventArgs& args = {});
    void FinishLoad() {
      loaded = true;
      Raise(VideoEvent::Loaded);
    }
    void Reward(const std::string& type, double amount);

   private:
    mutable std::mutex mutex_;
    std::vector<VideoListener> listeners_;
  };

  AdMobDouble() = default;
  AdMobDouble(const AdMobDouble&) = delete;
  ~AdMobDouble() override;  // waits for the events handed to its thread

  // Every ad object the game created, in order (main thread).
  std::vector<std::shared_ptr<Ad>> banners;
  std::vector<std::shared_ptr<Ad>> interstitials;
  Video video;

  std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize, AdPosition,
                                               AdListener listener) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId,
                                                     AdListener listener) override;
  RewardBasedVideoAd& RewardBasedVideo() override { return video; }

  // Runs `raise` on the double's own thread, after whatever was handed to it before.
  void RaiseOnOwnThread(std::function<void()> raise);
  bool Idle() const { return handed_ == raised_; }

 private:
  void Work();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;
  bool stopping_ = false;
  std::atomic<uint64_t> handed_ = 0;
  std::atomic<uint64_t> raised_ = 0;
  std::thread thread_;  // started by the first RaiseOnOwnThread
};

class AudienceNetworkDouble final : public AudienceNetworkClient {
 public:
  // An ad view or an interstitial.
  class Ad final : public AdView, public InterstitialAd {
   public:
    Ad(std::string id, Callbacks callbacks) : placementId(std::move(id)), callbacks_(std::move(callbacks)) {}
    const std::string placementId;
    int loads = 0;
    int shows = 0;
    double shownAt = -1;  // the banner's vertical position at its last show
    bool valid = false;
    bool disposed = false;

    void LoadAd() override { ++loads; }
    void Show(double y) override {
      ++shows;
      shownAt = y;
    }
    bool IsValid() const override { return valid && !disposed; }
    void Show() override {
      ++shows;
      valid = false;
    }
    void Dispose() override { disposed = true; }
    // The callbacks, as the network raises them; nothing once disposed.
    void DidLoad();
    void DidFail(const std::string& error = "no fill");
    void WillLogImpression();
    void DidClick();

   private:
    Callbacks callbacks_;
  };

  std::vector<std::shared_ptr<Ad>> adViews;
  std::vector<std::shared_ptr<Ad>> interstitials;

  std::shared_ptr<AdView> CreateAdView(const std::string& placementId, Callbacks callbacks) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& placementId,
                                                     Callbacks callbacks) override;
};

class AdColonyDouble final : public AdColonyClient {
 public:
  struct Configuration {
    std::string appId;
    AppOptions options;
    std::vector<std::string> zoneIds;
  };
  struct Request {
    std::string zoneId;
    AdOptions options;
  };
  Events events;  // as last subscribed
  int subscriptions = 0;
  std::vector<Configuration> configurations;
  std::vector<Request> requests;
  std::vector<Ad> shown;

  void SetEvents(Events e) override {
    ++subscriptions;
    events = std::move(e);
  }
  void Configure(const std::string& appId, const AppOptions& options,
                 const std::vector<std::string>& zoneIds) override {
    configurations.push_back({appId, options, zoneIds});
  }
  void RequestInterstitialAd(const std::string& zoneId, const AdOptions& options) override {
    requests.push_back({zoneId, options});
  }
  void ShowAd(const Ad& ad) override { shown.push_back(ad); }

  // The service's answers and events, each to the subscribed handler when there is one.
  void CompleteConfiguration(const std::vector<std::string>& zoneIds);
  Ad SucceedRequest();  // a new ad for the last requested zone
  void FailRequest();
  void Opened(const Ad& ad);
  void Closed(const Ad& ad);
  void Expiring(const Ad& ad);

 private:
  int made_ = 0;
};

}  // namespace rebound
