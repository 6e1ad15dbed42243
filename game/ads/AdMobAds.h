// The AdMob ad work shared by the AdMob adapter (AdMobManager) and the vendor adapter
// (VendorAdsManager), which drives AdMob too: a banner at the bottom of the screen, an
// interstitial and the network's one shared rewarded video, each created, loaded with an empty
// request, waited for within a bound, shown, and reported to the callback the mediation passed.
// Each adapter is its own single instance (T names it) with its own fields and tasks.
//
// Threads: AdMob raises its events on a thread of its own. Every listener given to the client is
// wrapped with OnMainThread, so each handler below runs on the main thread, from the context's
// queue, at the start of a later frame; nothing of the adapter is touched from the client's
// thread. A posted event finds the adapter through a handle: once the adapter is gone it is
// dropped, and so is an event of a banner view or interstitial that has since been destroyed or
// replaced.
//
// Where this departs from the plain load-wait-show pattern, for safety:
// - a hidden banner is forgotten (`_isBannerLoaded` cleared, its wait stopped), so showing it
//   again requests a fresh one; a new request destroys the view it replaces;
// - a stored callback belongs to its request only: the interstitial's is dropped once it has
//   reported the close (true) or its wait ran out (false), the video's once the video closed or
//   was found missing (99). Later reports (the next interstitial, the reloaded video) reach the
//   log only. Within its wait a load failure still reports false at once and the wait's end
//   reports false again;
// - the shared rewarded video gets this adapter's listener once, however often it is requested.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "engine/services/Advertising.h"
#include "game/core/Singleton.h"

namespace game {

template <class T>
class AdMobAds : public Singleton::SB<T> {
 public:
  using AdMobClient = rebound::AdMobClient;
  using InterstitialCallback = std::function<void(bool)>;
  using VideoCallback = std::function<void(int, const std::string&)>;

  // The codes a video callback receives.
  static constexpr int kVideoLoaded = 0, kVideoFailedToLoad = 1, kVideoOpened = 2, kVideoStarted = 3,
                       kVideoRewarded = 4, kVideoClosed = 5, kVideoLeftApplication = 6, kVideoNotLoaded = 99;

  bool IsInitialized() const { return _isInitialized; }
  bool IsInterstitialLoaded() const { return interstitial && interstitial->IsLoaded(); }
  bool IsVideoLoaded() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();
  void ShowBanner(bool state);
  void ClearBanner();
  void ShowInterstitial(InterstitialCallback callback);
  void PlayVideo(VideoCallback callback);

  // Event handlers, on the main thread.
  void HandleOnAdBanner_Loaded(const AdMobClient::EventArgs& args);
  void HandleOnAdBanner_FailedToLoad(const AdMobClient::EventArgs& args);
  void HandleOnAdInterstitial_FailedToLoad(const AdMobClient::EventArgs& args);
  void HandleOnAdInterstitial_Closed(const AdMobClient::EventArgs& args);
  void HandleRewardBasedVideo(AdMobClient::VideoEvent event, const AdMobClient::EventArgs& args);

  bool _isInitialized = false;
  bool _isBannerLoaded = false;
  std::shared_ptr<AdMobClient::BannerView> bannerView;
  std::shared_ptr<AdMobClient::InterstitialAd> interstitial;
  AdMobClient::RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the client's; outlives every adapter
  std::optional<AdMobClient::AdRequest> rewardBasedVideoRequest;
  InterstitialCallback _callbackInterstitial;
  VideoCallback _videoCallback;

 protected:
  // Start the waits, as the tasks "OnLoadBanner" and "OnLoadInterstitial" (AdWait.h).
  void OnLoadBanner();
  void OnLoadInterstitial();
  rebound::Task OnLoadVideo();

 private:
  AdMobClient& Client() const { return *this->world().context().services.ads.admob; }
  void Trace(const char* kind, const char* what) const;
  void ShowBannerView();
  void ShowInterstitialAd();
  void DestroyInterstitial();
  // Calls the interstitial callback, if any; `ends` drops it first (the request is over).
  void ReportInterstitial(bool success, bool ends);
  void ReportVideo(int code, const std::string& text, bool ends);
  // A listener for the client's thread: each event is posted to the main thread and dropped
  // there when this adapter is gone or the banner view (`banner`) or interstitial it belongs to,
  // generation `generation`, has been destroyed or replaced.
  AdMobClient::AdListener Listener(bool banner, uint64_t generation);
  void OnBannerEvent(AdMobClient::AdEvent event, const AdMobClient::EventArgs& args);
  void OnInterstitialEvent(AdMobClient::AdEvent event, const AdMobClient::EventArgs& args);

  // The ad unit ids are account settings, read where they are used: never logged or traced.
  std::string Setting(const char* key) const { return this->world().context().settings.Get(key); }
  // Bumped whenever the current banner view or interstitial is destroyed or replaced.
  uint64_t _bannerGeneration = 0;
  uint64_t _interstitialGeneration = 0;
  bool _bannerFailed = false;  // the current view reported a failure (traced once)
  bool _videoListening = false;
};

}  // namespace game
