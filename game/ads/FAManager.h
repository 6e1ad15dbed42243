// The Audience Network adapter: a banner (height 50, shown at `_bannerPosition`) and an
// interstitial for the mediation's draws, with the same load-wait-show pattern as AdMob's and
// limits of its own. The network calls back on the main thread; each callback finds the adapter
// through a handle and is dropped once the adapter, or the ad it belongs to, is gone.
//
// For safety: a hidden banner is forgotten (shown again, it loads afresh); an interstitial
// request's callback hears one success (the impression, or a click before it) and is then
// dropped, so later clicks are not counted as more watched ads, and it is dropped too when the
// wait runs out. Within the wait a load failure reports false at once and the wait's end again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Task.h"
#include "engine/services/Advertising.h"
#include "game/core/Singleton.h"

namespace game {

class FAManager : public Singleton::SB<FAManager> {
 public:
  using InterstitialCallback = std::function<void(bool)>;
  static constexpr const char* kNetwork = "audience";  // in the trace

  bool IsInitialized() const { return _isInitialized; }
  void Initialize();
  void InitBanner();
  void InitInterstitial();
  void ShowBanner(bool state);
  void ClearBanner();
  void ShowInterstitial(InterstitialCallback callback);
  void ClearInterstitial();

  bool _isInitialized = false;
  bool _isBannerLoaded = false;
  std::shared_ptr<rebound::AudienceNetworkClient::AdView> adView;
  int _bannerPosition = 0;
  std::shared_ptr<rebound::AudienceNetworkClient::InterstitialAd> interstitialAd;
  bool isInterstitialLoaded = false;
  InterstitialCallback _callbackInterstitial;

 protected:
  // Start the waits, as the tasks "OnLoadBanner" and "OnLoadInterstitial" (AdWait.h).
  void OnLoadBanner();
  void OnLoadInterstitial();

 private:
  void Trace(const char* kind, const char* what) const;
  void ShowAdView();
  void ShowInterstitialAd();
  void ReportInterstitial(bool success, bool ends);
  // Wraps a callback: dropped when the adapter is gone or the ad of `generation` was replaced.
  template <class... A>
  std::function<void(A...)> Guard(bool banner, uint64_t generation, void (FAManager::*handle)(A...));
  rebound::AudienceNetworkClient::Callbacks CallbacksFor(bool banner, uint64_t generation);
  void BannerDidLoad();
  void BannerDidFail(const std::string& error);
  void BannerWillLogImpression();
  void BannerDidClick();
  void InterstitialDidLoad();
  void InterstitialDidFail(const std::string& error);
  void InterstitialWillLogImpression();
  void InterstitialDidClick();

  uint64_t _bannerGeneration = 0;
  uint64_t _interstitialGeneration = 0;
  bool _bannerFailed = false;  // the current view reported a failure (traced once)
};

}  // namespace game
