#include "game/ads/FAManager.h"

#include "engine/core/Context.h"
#include "game/ads/AdTrace.h"
#include "game/ads/AdWait.h"

namespace game {

namespace {
constexpr double kBannerWait = 30.0;       // seconds of frame time for the banner to load
constexpr double kInterstitialWait = 5.0;  // the same for an interstitial
constexpr int kBannerHeight = 50;
}  // namespace

template <class... A>
std::function<void(A...)> FAManager::Guard(bool banner, uint64_t generation,
                                           void (FAManager::*handle)(A...)) {
  const rebound::Ref<FAManager> self(this);
  return [self, banner, generation, handle](A... args) {
    FAManager* me = self.Get();
    if (!me || generation != (banner ? me->_bannerGeneration : me->_interstitialGeneration)) return;
    (me->*handle)(args...);
  };
}

void FAManager::Initialize() {
  if (_isInitialized) return;
  _bannerPosition = Ctx().device.screenHeight / 2 - kBannerHeight;
  _isInitialized = true;
}

// ---- banner ----

rebound::AudienceNetworkClient::Callbacks FAManager::CallbacksFor(bool banner, uint64_t generation) {
  rebound::AudienceNetworkClient::Callbacks c;
  c.didLoad = Guard(banner, generation, banner ? &FAManager::BannerDidLoad : &FAManager::InterstitialDidLoad);
  c.didFailWithError =
      Guard(banner, generation, banner ? &FAManager::BannerDidFail : &FAManager::InterstitialDidFail);
  c.willLogImpression =
      Guard(banner, generation,
            banner ? &FAManager::BannerWillLogImpression : &FAManager::InterstitialWillLogImpression);
  c.didClick =
      Guard(banner, generation, banner ? &FAManager::BannerDidClick : &FAManager::InterstitialDidClick);
  return c;
}

void FAManager::InitBanner() {
  ClearBanner();
  _bannerFailed = false;
  adView = Ctx().services.ads.audienceNetwork->CreateAdView(
      Ctx().settings.Get("ConstantsKeys.Facebook_BannerID"), CallbacksFor(true, ++_bannerGeneration));
  TraceAd("banner", kNetwork, "requested");
  if (adView) adView->LoadAd();
}

void FAManager::BannerDidLoad() {
  Ctx().log.Info("광고보기가 로드되었습니다.");
  _isBannerLoaded = true;
  TraceAd("banner", kNetwork, "loaded");
}

void FAManager::BannerDidFail(const std::string& error) {
  Ctx().log.Info("광고보기를 로드하는 데 실패했습니다 : " + error);
  _bannerFailed = true;
  TraceAd("banner", kNetwork, "failed");
}

void FAManager::BannerWillLogImpression() { Ctx().log.Info("광고보기 기록 수입니다."); }

void FAManager::BannerDidClick() { Ctx().log.Info("광고보기가 클릭되었습니다."); }

void FAManager::ShowBanner(bool state) {
  StopTask("OnLoadBanner");
  if (state) {
    OnLoadBanner();
    return;
  }
  if (adView) TraceAd("banner", kNetwork, "closed");
  ClearBanner();
  _isBannerLoaded = false;  // shown again, it loads afresh
}

void FAManager::ClearBanner() {
  if (adView) adView->Dispose();
  adView.reset();
  ++_bannerGeneration;
}

void FAManager::ShowAdView() {
  if (!adView) return;
  adView->Show(_bannerPosition);
  TraceAd("banner", kNetwork, "shown");
}

void FAManager::OnLoadBanner() {
  if (_isBannerLoaded && adView) {
    ShowAdView();
    return;
  }
  _isBannerLoaded = false;
  AdWaitSteps steps;
  steps.request = [this] { InitBanner(); };
  steps.loaded = [this] { return _isBannerLoaded; };
  steps.show = [this] { ShowAdView(); };
  steps.giveUp = [this] {
    ClearBanner();
    if (!_bannerFailed) TraceAd("banner", kNetwork, "failed");  // it never answered
  };
  StartTask("OnLoadBanner", WaitForAd(Ctx().time, kBannerWait, false, std::move(steps)));
}

// ---- interstitial ----

void FAManager::InitInterstitial() {
  ClearInterstitial();
  interstitialAd = Ctx().services.ads.audienceNetwork->CreateInterstitial(
      Ctx().settings.Get("ConstantsKeys.Facebook_InterstitialID"),
      CallbacksFor(false, ++_interstitialGeneration));
  TraceAd("interstitial", kNetwork, "requested");
  if (interstitialAd) interstitialAd->LoadAd();
}

void FAManager::ClearInterstitial() {
  if (interstitialAd) interstitialAd->Dispose();
  interstitialAd.reset();
  isInterstitialLoaded = false;
  ++_interstitialGeneration;
}

void FAManager::InterstitialDidLoad() {
  Ctx().log.Info("전면광고가 로드되었습니다.");
  isInterstitialLoaded = true;
  TraceAd("interstitial", kNetwork, "loaded");
}

void FAManager::InterstitialDidFail(const std::string& error) {
  Ctx().log.Info("전면광고가 오류와 함께 로드되지 않았습니다 : " + error);
  TraceAd("interstitial", kNetwork, "failed");
  ReportInterstitial(false, false);  // a running wait still ends with its own report
}

void FAManager::InterstitialWillLogImpression() {
  Ctx().log.Info("전면광고 기록 된 노출 수입니다.");
  ReportInterstitial(true, true);
}

void FAManager::InterstitialDidClick() {
  Ctx().log.Info("전면광고 클릭되었습니다.");
  ReportInterstitial(true, true);
}

void FAManager::ReportInterstitial(bool success, bool ends) {
  InterstitialCallback callback = _callbackInterstitial;  // the callback may ask for another
  if (ends) _callbackInterstitial = nullptr;
  if (callback) callback(success);
}

void FAManager::ShowInterstitialAd() {
  if (!interstitialAd) return;
  interstitialAd->Show();
  isInterstitialLoaded = false;
  TraceAd("interstitial", kNetwork, "shown");
}

void FAManager::ShowInterstitial(InterstitialCallback callback) {
  _callbackInterstitial = std::move(callback);
  StopTask("OnLoadInterstitial");  // one wait at a time: a stale one would report to this request
  if (isInterstitialLoaded) {
    ShowInterstitialAd();
    return;
  }
  OnLoadInterstitial();
}

void FAManager::OnLoadInterstitial() {
  ClearInterstitial();
  AdWaitSteps steps;
  steps.request = [this] { InitInterstitial(); };
  steps.loaded = [this] { return isInterstitialLoaded; };
  steps.show = [this] { ShowInterstitialAd(); };
  steps.giveUp = [this] { ReportInterstitial(false, true); };
  StartTask("OnLoadInterstitial", WaitForAd(Ctx().time, kInterstitialWait, true, std::move(steps)));
}

}  // namespace game
