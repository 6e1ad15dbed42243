/*
 * Loads, shows and closes one banner and one interstitial through the Audience Network client. A
 * request either shows an ad that is already loaded or starts a task whose steps create the ad,
 * poll its loaded flag, and show it or give up. The client's callbacks set those flags after
 * passing through Guard, which compares a generation number taken at creation with the current
 * counter. Clearing or recreating an ad raises the counter, so callbacks of an earlier ad no
 * longer match. An interstitial's outcome goes to the one stored callback, while the banner
 * reports only to the log and trace.
 */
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

// Binds a handler to one ad's generation. With a banner created at generation 6, ClearBanner moves
// the counter to 7 and a late load from the old view is dropped before it can set _isBannerLoaded.
// The banner flag selects the counter, so replacing one kind of ad leaves the other's callbacks
// valid.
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

void FAManager::Trace(const char* kind, const char* what) const {
  TraceAd(world().context().trace, kind, kNetwork, what);
}

void FAManager::Initialize() {
  if (_isInitialized) return;
  // Half the screen height less the banner's own: a height of 1920 gives 910.
  _bannerPosition = world().context().device.screenHeight / 2 - kBannerHeight;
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
  rebound::Context& ctx = world().context();
  // The counter is raised before CreateAdView runs, so the new callbacks already match it if the
  // client answers during creation or LoadAd.
  adView = ctx.services.ads.audienceNetwork->CreateAdView(ctx.settings.Get("ConstantsKeys.Facebook_BannerID"),
                                                          CallbacksFor(true, ++_bannerGeneration));
  Trace("banner", "requested");
  if (adView) adView->LoadAd();
}

void FAManager::BannerDidLoad() {
  world().context().log.Info("광고보기가 로드되었습니다.");
  _isBannerLoaded = true;
  Trace("banner", "loaded");
}

void FAManager::BannerDidFail(const std::string& error) {
  world().context().log.Info("광고보기를 로드하는 데 실패했습니다 : " + error);
  _bannerFailed = true;
  Trace("banner", "failed");
}

void FAManager::BannerWillLogImpression() { world().context().log.Info("광고보기 기록 수입니다."); }

void FAManager::BannerDidClick() { world().context().log.Info("광고보기가 클릭되었습니다."); }

void FAManager::ShowBanner(bool state) {
  // Ends a running wait first; left alive, it could show or clear the view after this call has
  // decided otherwise.
  StopTask("OnLoadBanner");
  if (state) {
    OnLoadBanner();
    return;
  }
  if (adView) Trace("banner", "closed");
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
  Trace("banner", "shown");
}

void FAManager::OnLoadBanner() {
  if (_isBannerLoaded && adView) {
    ShowAdView();
    return;
  }
  // ClearBanner leaves this flag alone, so a true left from an earlier view would make the new
  // wait show a view that has not loaded.
  _isBannerLoaded = false;
  AdWaitSteps steps;
  steps.request = [this] { InitBanner(); };
  steps.loaded = [this] { return _isBannerLoaded; };
  steps.show = [this] { ShowAdView(); };
  steps.giveUp = [this] {
    // Also raises the generation, so a load that comes in after the limit is ignored.
    ClearBanner();
    if (!_bannerFailed) Trace("banner", "failed");  // it never answered
  };
  StartTask("OnLoadBanner", WaitForAd(world().context().time, kBannerWait, false, std::move(steps)));
}

// ---- interstitial ----

void FAManager::InitInterstitial() {
  ClearInterstitial();
  rebound::Context& ctx = world().context();
  interstitialAd = ctx.services.ads.audienceNetwork->CreateInterstitial(
      ctx.settings.Get("ConstantsKeys.Facebook_InterstitialID"),
      CallbacksFor(false, ++_interstitialGeneration));
  Trace("interstitial", "requested");
  if (interstitialAd) interstitialAd->LoadAd();
}

void FAManager::ClearInterstitial() {
  if (interstitialAd) interstitialAd->Dispose();
  interstitialAd.reset();
  isInterstitialLoaded = false;
  ++_interstitialGeneration;
}

void FAManager::InterstitialDidLoad() {
  world().context().log.Info("전면광고가 로드되었습니다.");
  isInterstitialLoaded = true;
  Trace("interstitial", "loaded");
}

void FAManager::InterstitialDidFail(const std::string& error) {
  world().context().log.Info("전면광고가 오류와 함께 로드되지 않았습니다 : " + error);
  Trace("interstitial", "failed");
  ReportInterstitial(false, false);  // a running wait still ends with its own report
}

void FAManager::InterstitialWillLogImpression() {
  world().context().log.Info("전면광고 기록 된 노출 수입니다.");
  ReportInterstitial(true, true);
}

void FAManager::InterstitialDidClick() {
  world().context().log.Info("전면광고 클릭되었습니다.");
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
  // Only the flag is reset. The ad object and its generation stay, because the impression and
  // click callbacks that report success must still match.
  isInterstitialLoaded = false;
  Trace("interstitial", "shown");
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
  // Unlike the banner's, this step keeps the ad: a load arriving after the limit still sets
  // isInterstitialLoaded, and the next ShowInterstitial shows it without a wait.
  steps.giveUp = [this] { ReportInterstitial(false, true); };
  StartTask("OnLoadInterstitial",
            WaitForAd(world().context().time, kInterstitialWait, true, std::move(steps)));
}

}  // namespace game
