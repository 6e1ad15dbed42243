/*
 * Runs the request, load, show and report cycle for both adapters. The banner and interstitial
 * paths hand WaitForAd steps that call back into the methods here, while listener events set the
 * banner's loaded flag; the interstitial is asked for its own state. The video path has no wait:
 * PlayVideo shows what an earlier request loaded or reports it missing, and a close loads the next
 * one. Generation counters tie a listener to the banner view or interstitial it was made for.
 */
#include "game/ads/AdMobAds.h"

#include <sstream>

#include "engine/core/Context.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/AdTrace.h"
#include "game/ads/AdWait.h"
#include "game/ads/VendorAdsManager.h"

namespace game {

namespace {
using rebound::AdMobClient;
using AdEvent = AdMobClient::AdEvent;
using VideoEvent = AdMobClient::VideoEvent;

constexpr double kBannerWait = 30.0;       // seconds of frame time for a banner to load
constexpr double kInterstitialWait = 5.0;  // the same for an interstitial

// Default stream formatting drops trailing zeros: 10.0 gives "10" and 2.5 gives "2.5", where
// std::to_string would give "10.000000". It keeps six significant digits, so 1234567 becomes
// "1.23457e+06".
std::string Decimal(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
}  // namespace

template <class T>
void AdMobAds<T>::Trace(const char* kind, const char* what) const {
  TraceAd(this->world().context().trace, kind, T::kNetwork, what);
}

template <class T>
AdMobClient::AdListener AdMobAds<T>::Listener(bool banner, uint64_t generation) {
  const rebound::Ref<T> self(static_cast<T*>(this));
  return rebound::OnMainThread(
      this->world().context().mainThread,
      AdMobClient::AdListener([self, banner, generation](AdEvent event, const AdMobClient::EventArgs& args) {
        AdMobAds* me = self.Get();
        if (!me) return;
        // The two counters are separate, so replacing the interstitial never silences the banner's
        // listener, and the other way round.
        if (banner && me->_bannerGeneration == generation) me->OnBannerEvent(event, args);
        if (!banner && me->_interstitialGeneration == generation) me->OnInterstitialEvent(event, args);
      }));
}

// ---- banner ----

template <class T>
void AdMobAds<T>::RequestBanner() {
  ClearBanner();
  const uint64_t generation = ++_bannerGeneration;
  _bannerFailed = false;
  bannerView =
      Client().CreateBannerView(Setting("ConstantsKeys.AdMob_BannerID"), AdMobClient::AdSize::SmartBanner,
                                AdMobClient::AdPosition::Bottom, Listener(true, generation));
  Trace("banner", "requested");
  // With no view nothing is loaded and no event follows, so a running wait ends at its limit.
  if (bannerView) bannerView->LoadAd(AdMobClient::AdRequest{});
}

template <class T>
void AdMobAds<T>::OnBannerEvent(AdEvent event, const AdMobClient::EventArgs& args) {
  if (event == AdEvent::Loaded) HandleOnAdBanner_Loaded(args);
  if (event == AdEvent::FailedToLoad) HandleOnAdBanner_FailedToLoad(args);
}

template <class T>
void AdMobAds<T>::HandleOnAdBanner_Loaded(const AdMobClient::EventArgs& args) {
  this->world().context().log.Info(" HandleOnAdBanner_Loaded : [ " + args.sender + " ] - " + args.text);
  _isBannerLoaded = true;
  Trace("banner", "loaded");
}

template <class T>
void AdMobAds<T>::HandleOnAdBanner_FailedToLoad(const AdMobClient::EventArgs&) {
  // Does not stop the wait; it only tells the give-up step that the failure is already traced.
  _bannerFailed = true;
  Trace("banner", "failed");  // the wait gives up in its own time
}

template <class T>
void AdMobAds<T>::ShowBanner(bool state) {
  // Stopped for both states: a wait left running could show a banner after it was hidden, or run
  // beside a new request.
  this->StopTask("OnLoadBanner");
  if (state) {
    OnLoadBanner();
    return;
  }
  if (bannerView) {
    bannerView->Hide();
    Trace("banner", "closed");
  }
  ClearBanner();
  _isBannerLoaded = false;  // shown again, it is requested afresh
}

template <class T>
void AdMobAds<T>::ClearBanner() {
  // Destroy comes before the reset because the pointer is shared: resetting it only lets go of
  // this adapter's reference.
  if (bannerView) bannerView->Destroy();
  bannerView.reset();
  ++_bannerGeneration;
}

template <class T>
void AdMobAds<T>::ShowBannerView() {
  if (!bannerView) return;
  bannerView->Show();
  Trace("banner", "shown");
}

template <class T>
void AdMobAds<T>::OnLoadBanner() {
  // A banner that is already loaded is shown again without a new request or a wait.
  if (_isBannerLoaded && bannerView) {
    ShowBannerView();
    return;
  }
  // Cleared before the wait starts, so that its loaded step can only be satisfied by the answer to
  // the new request.
  _isBannerLoaded = false;
  AdWaitSteps steps;
  steps.request = [this] { RequestBanner(); };
  steps.loaded = [this] { return _isBannerLoaded; };
  steps.show = [this] { ShowBannerView(); };
  // A failure does not shorten the wait: a banner that fails after 2 s is still cleared only once
  // the 30 s have passed.
  steps.giveUp = [this] {
    ClearBanner();
    if (!_bannerFailed) Trace("banner", "failed");  // it never answered
  };
  this->StartTask("OnLoadBanner",
                  WaitForAd(this->world().context().time, kBannerWait, false, std::move(steps)));
}

// ---- interstitial ----

template <class T>
void AdMobAds<T>::RequestInterstitial() {
  DestroyInterstitial();
  const uint64_t generation = ++_interstitialGeneration;
  interstitial =
      Client().CreateInterstitial(Setting("ConstantsKeys.AdMob_InterstitialID"), Listener(false, generation));
  Trace("interstitial", "requested");
  if (interstitial) interstitial->LoadAd(AdMobClient::AdRequest{});
}

template <class T>
void AdMobAds<T>::DestroyInterstitial() {
  if (interstitial) interstitial->Destroy();
  interstitial.reset();
  ++_interstitialGeneration;
}

template <class T>
void AdMobAds<T>::OnInterstitialEvent(AdEvent event, const AdMobClient::EventArgs& args) {
  switch (event) {
    case AdEvent::Loaded:
      Trace("interstitial", "loaded");  // the loaded state is read from the interstitial itself
      break;
    case AdEvent::FailedToLoad:
      HandleOnAdInterstitial_FailedToLoad(args);
      break;
    case AdEvent::Closed:
      HandleOnAdInterstitial_Closed(args);
      break;
    case AdEvent::Opening:
    case AdEvent::LeavingApplication:
      break;
  }
}

template <class T>
void AdMobAds<T>::HandleOnAdInterstitial_FailedToLoad(const AdMobClient::EventArgs&) {
  Trace("interstitial", "failed");
  ReportInterstitial(false, false);  // a running wait still ends with its own report
}

template <class T>
void AdMobAds<T>::HandleOnAdInterstitial_Closed(const AdMobClient::EventArgs&) {
  Trace("interstitial", "closed");
  // Replaces the closed interstitial before the report, so a callback that calls ShowInterstitial
  // works with the new one and nothing here undoes its request afterwards.
  RequestInterstitial();  // the next one starts loading at once
  ReportInterstitial(true, true);
}

template <class T>
void AdMobAds<T>::ReportInterstitial(bool success, bool ends) {
  // The copy is called after the field is cleared. Clearing it after the call would erase the
  // callback that a nested ShowInterstitial had just stored.
  InterstitialCallback callback = _callbackInterstitial;  // the callback may ask for another
  if (ends) _callbackInterstitial = nullptr;
  if (callback) callback(success);
}

template <class T>
void AdMobAds<T>::ShowInterstitialAd() {
  // Needs a non-null interstitial: both callers get here only after IsInterstitialLoaded()
  // returned true.
  interstitial->Show();
  Trace("interstitial", "shown");
}

template <class T>
void AdMobAds<T>::ShowInterstitial(InterstitialCallback callback) {
  // A callback still stored from an earlier request is replaced without being called.
  _callbackInterstitial = std::move(callback);
  this->StopTask("OnLoadInterstitial");  // one wait at a time: a stale one would report to this request
  if (IsInterstitialLoaded()) {
    ShowInterstitialAd();
    return;
  }
  OnLoadInterstitial();
}

template <class T>
void AdMobAds<T>::OnLoadInterstitial() {
  // An interstitial still loading is dropped here, not waited for. The new request comes a frame
  // later, and until then IsInterstitialLoaded() is false and late events of the old one no longer
  // match the generation.
  DestroyInterstitial();
  AdWaitSteps steps;
  steps.request = [this] { RequestInterstitial(); };
  steps.loaded = [this] { return IsInterstitialLoaded(); };
  steps.show = [this] { ShowInterstitialAd(); };
  steps.giveUp = [this] { ReportInterstitial(false, true); };
  this->StartTask("OnLoadInterstitial",
                  WaitForAd(this->world().context().time, kInterstitialWait, true, std::move(steps)));
}

// ---- rewarded video ----

template <class T>
void AdMobAds<T>::RequestRewardBasedVideo() {
  this->world().context().log.Info("  -------- [ AdMobManager ] :: RequestRewardBasedVideo()  ");
  rewardBasedVideo = &Client().RewardBasedVideo();
  // The video object is shared and is not replaced between requests, so a second listener would
  // report each event twice. For the same reason its events carry no generation.
  if (!_videoListening) {
    _videoListening = true;
    const rebound::Ref<T> self(static_cast<T*>(this));
    rewardBasedVideo->AddListener(rebound::OnMainThread(
        this->world().context().mainThread,
        AdMobClient::VideoListener([self](VideoEvent event, const AdMobClient::EventArgs& args) {
          if (AdMobAds* me = self.Get()) me->HandleRewardBasedVideo(event, args);
        })));
  }
  // Kept in the field because the Closed event loads the next video with the same request.
  rewardBasedVideoRequest = AdMobClient::AdRequest{};
  Trace("video", "requested");
  rewardBasedVideo->LoadAd(*rewardBasedVideoRequest, Setting("ConstantsKeys.AdMob_RewardBasedVideoID"));
}

template <class T>
void AdMobAds<T>::HandleRewardBasedVideo(VideoEvent event, const AdMobClient::EventArgs& args) {
  rebound::Log& log = this->world().context().log;
  const std::string who = "[ " + args.sender + " ] - " + args.text;
  switch (event) {
    case VideoEvent::Loaded:
      log.Info(" HandleRewardBasedVideo_Loaded : " + who);
      Trace("video", "loaded");
      ReportVideo(kVideoLoaded, args.text, false);
      break;
    case VideoEvent::FailedToLoad:
      log.Info(" HandleRewardBasedVideo_FailedToLoad : " + who + " / " + args.message);
      Trace("video", "failed");
      ReportVideo(kVideoFailedToLoad, args.text, false);
      break;
    case VideoEvent::Opening:
      log.Info(" HandleRewardBasedVideo_Opened : " + who);
      ReportVideo(kVideoOpened, args.text, false);
      break;
    case VideoEvent::Started:
      log.Info(" HandleRewardBasedVideo_Started : " + who);
      ReportVideo(kVideoStarted, args.text, false);
      break;
    case VideoEvent::Rewarded: {
      const std::string amount = Decimal(args.rewardAmount);
      log.Info(" HandleRewardBasedVideo_Rewarded : " + who);
      log.Info(" User rewarded with :  " + args.rewardType + " / " + amount);
      Trace("video", "rewarded");
      // The text joins type and amount: "coins" and 10.0 arrive as "coins/10". The callback stays
      // stored, so it can still hear the close.
      ReportVideo(kVideoRewarded, args.rewardType + "/" + amount, false);
      break;
    }
    case VideoEvent::Closed:
      log.Info(" HandleRewardBasedVideo_Closed : " + who);
      Trace("video", "closed");
      // The reload is started before the report, so the callback runs last and may already ask for
      // another play.
      if (rewardBasedVideo && rewardBasedVideoRequest)
        rewardBasedVideo->LoadAd(*rewardBasedVideoRequest, Setting("ConstantsKeys.AdMob_RewardBasedVideoID"));
      ReportVideo(kVideoClosed, args.text, true);
      break;
    case VideoEvent::LeftApplication:
      log.Info(" HandleRewardBasedVideo_LeftApplication : " + who);
      ReportVideo(kVideoLeftApplication, args.text, false);
      break;
  }
}

template <class T>
void AdMobAds<T>::ReportVideo(int code, const std::string& text, bool ends) {
  // Copied before clearing, as in ReportInterstitial, so a PlayVideo made from inside the callback
  // keeps the callback it stores.
  VideoCallback callback = _videoCallback;
  if (ends) _videoCallback = nullptr;
  if (callback) callback(code, text);
}

template <class T>
void AdMobAds<T>::PlayVideo(VideoCallback callback) {
  this->world().context().log.Info(" -- AdMob Video Play");
  // Stored before the task starts, because OnLoadVideo may report kVideoNotLoaded through it.
  _videoCallback = std::move(callback);
  this->StopTask("OnLoadVideo");
  this->StartTask("OnLoadVideo", OnLoadVideo());
}

template <class T>
rebound::Task AdMobAds<T>::OnLoadVideo() {
  // Checked once, without waiting: a video still loading counts as missing, and the callback is
  // dropped with that report.
  if (IsVideoLoaded()) {
    rewardBasedVideo->Show();
    Trace("video", "shown");
  } else {
    Trace("video", "failed");
    ReportVideo(kVideoNotLoaded, std::string(), true);
  }
  // The only co_await in the body, and what makes this function a coroutine that yields a Task.
  co_await rebound::NextFrame();
}

// ---- the two adapters ----

void AdMobManager::Initialize() {
  world().context().log.Info("  -------- [ AdMobManager ] :: Initialize  ");
  _isInitialized = true;
}

void VendorAdsManager::Initialize() {
  world().context().log.Info("  -------- [ AdMobManager ] :: Initialize  ");
  // A repeated call stops here; otherwise it would destroy the preloaded interstitial and load
  // both ads again.
  if (_isInitialized) return;
  RequestInterstitial();
  RequestRewardBasedVideo();
  _isInitialized = true;
}

// The template bodies are in this .cpp, so each adapter needs its own instantiation here; a
// further one without it would fail to link.
template class AdMobAds<AdMobManager>;
template class AdMobAds<VendorAdsManager>;

}  // namespace game
