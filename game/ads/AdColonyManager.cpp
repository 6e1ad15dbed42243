/*
 * Runs the network's video ads through three steps, configure, request and play, with the results
 * coming back as client events. A configuration that names zones sets IsVideoAdInitialized, which
 * RequestAd requires; a loaded ad is kept in Ad, which PlayVideo shows. One request callback and
 * one play callback are held at a time, and a newer call replaces the older one unanswered.
 * Handlers and the delayed retry test _alive before they touch the manager.
 */
#include "game/ads/AdColonyManager.h"

#include <algorithm>

#include "engine/core/Context.h"
#include "game/ads/AdTrace.h"
#include "game/core/Singleton.h"

namespace game {

using rebound::AdColonyClient;
using rebound::Context;

namespace {
// Runs `f` on the main thread once game time has reached `wake`: posted again each frame until
// then, so the wait stops with the frames (a paused game, a context that ends) and needs no owner.
void AtGameTime(Context& ctx, double wake, std::function<void()> f) {
  // mutable, so that each repost can move `f` on instead of copying it.
  ctx.mainThread.Post([&ctx, wake, f = std::move(f)]() mutable {
    if (ctx.time.time < wake)
      AtGameTime(ctx, wake, std::move(f));
    else
      f();
  });
}

// A handler that does nothing once its manager is gone.
template <class... A>
std::function<void(A...)> Alive(std::weak_ptr<int> alive, std::function<void(A...)> f) {
  // `f` usually holds a bare `this`; the test on each call is what keeps it from running on a
  // destroyed manager.
  return [alive = std::move(alive), f = std::move(f)](A... args) {
    if (!alive.expired()) f(args...);
  };
}
}  // namespace

AdColonyManager& AdColonyManager::Instance() { return Singleton::Plain<AdColonyManager>(); }

void AdColonyManager::Initialize() {
  if (_isInitialized) return;
  // The handlers go in before the configuration starts, so its answer finds them even if it comes
  // within the call. Retries call ConfigureAds directly and leave the handlers as they are.
  SetRequest();
  ConfigureAds();
  _isInitialized = true;
}

void AdColonyManager::SetRequest() {
  ctx_.log.Info("**** SetRequest ****");
  const std::weak_ptr<int> alive = _alive;
  AdColonyClient::Events events;
  events.onConfigurationCompleted = Alive(
      alive, std::function<void(const std::vector<std::string>&)>(
                 [this](const std::vector<std::string>& zoneIds) { OnConfigurationCompleted(zoneIds); }));
  events.onRequestInterstitial =
      Alive(alive, std::function<void(AdColonyClient::Ad)>([this](AdColonyClient::Ad ad) {
              ctx_.log.Info(" AdColony OnRequestInterstitial");
              // Stored before the answer, so a callback that plays the video straight away finds
              // it.
              Ad = std::move(ad);
              TraceAd(ctx_.trace, "video", kNetwork, "loaded");
              AnswerRequest(true);
            }));
  events.onRequestInterstitialFailed =
      Alive(alive, std::function<void(const std::string&)>([this](const std::string&) {
              ctx_.log.Info(" AdColony OnRequestInterstitialFailed");
              TraceAd(ctx_.trace, "video", kNetwork, "failed");
              AnswerRequest(false);
            }));
  events.onOpened = Alive(alive, std::function<void(AdColonyClient::Ad)>(
                                     [this](AdColonyClient::Ad) { ReportPlay(kOpened, false); }));
  events.onClosed = Alive(alive, std::function<void(AdColonyClient::Ad)>([this](AdColonyClient::Ad) {
                            TraceAd(ctx_.trace, "video", kNetwork, "closed");
                            ReportPlay(kClosed, true);
                          }));
  events.onExpiring = Alive(alive, std::function<void(AdColonyClient::Ad)>([this](AdColonyClient::Ad) {
                              // Dropped, so that a later PlayVideo answers kNoAd instead of
                              // showing an expired ad.
                              Ad = nullptr;
                              ReportPlay(kExpiring, false);
                            }));
  // The reward and custom-message events are ignored: the mediation counts the view at the close.
  ctx_.services.ads.adColony->SetEvents(std::move(events));
}

void AdColonyManager::ConfigureAds() {
  ctx_.log.Info("**** Configure ADC SDK ****");
  AdColonyClient::AppOptions options;
  options.userId = "foo";
  options.orientation = AdColonyClient::AdOrientation::All;
  ctx_.services.ads.adColony->Configure(ctx_.settings.Get("ConstantsKeys.AdColony_AppID"), options,
                                        {ctx_.settings.Get("ConstantsKeys.AdColony_CurrencyZoneID")});
}

void AdColonyManager::OnConfigurationCompleted(const std::vector<std::string>& zoneIds) {
  if (zoneIds.empty()) {
    ConfigureLater();
    return;
  }
  IsVideoAdInitialized = true;
  // Back to the shortest wait, in case a later configuration comes without zones.
  _configurePause = kFirstConfigurePause;
}

void AdColonyManager::ConfigureLater() {
  if (_configurePending) return;  // one try waiting at a time
  _configurePending = true;
  ctx_.log.Info("AdColony configured without zones: trying again in " +
                std::to_string(static_cast<int>(_configurePause)) + " s");
  // Worked out before the pause doubles, so this try waits the current length. With a first pause
  // of 10 and a longest of 30, for example, the waits would be 10, 20, 30 and 30 seconds of game
  // time.
  const double wake = ctx_.time.time + _configurePause;
  _configurePause = std::min(_configurePause * 2, kLongestConfigurePause);
  const std::weak_ptr<int> alive = _alive;
  AtGameTime(ctx_, wake, [this, alive] {
    if (alive.expired()) return;
    // Cleared before the new try: if that is answered without zones inside the call,
    // ConfigureLater must be free to schedule the next one.
    _configurePending = false;
    ConfigureAds();
  });
}

// Before any zones are known it answers false at once, and forgets an earlier callback still
// waiting.
void AdColonyManager::RequestAd(RequestCallback callback) {
  if (!IsVideoAdInitialized) {
    _requestCallback = nullptr;
    if (callback) callback(false);
    return;
  }
  _requestCallback = std::move(callback);
  AdColonyClient::AdOptions options;
  options.showPrePopup = true;
  options.showPostPopup = true;
  TraceAd(ctx_.trace, "video", kNetwork, "requested");
  ctx_.services.ads.adColony->RequestInterstitialAd(
      ctx_.settings.Get("ConstantsKeys.AdColony_CurrencyZoneID"), options);
}

void AdColonyManager::AnswerRequest(bool success) {
  // Taken out and cleared before the call, so the callback may request again without its new
  // callback being wiped afterwards. A second answer to the same request finds nothing to call.
  RequestCallback callback = std::move(_requestCallback);
  _requestCallback = nullptr;
  if (callback) callback(success);
}

void AdColonyManager::PlayVideo(PlayCallback callback) {
  ctx_.log.Info(" -- AdColony Video Play");
  if (!Ad) {
    _playCallback = nullptr;
    TraceAd(ctx_.trace, "video", kNetwork, "failed");
    if (callback) callback(kNoAd);
    return;
  }
  // Set before ShowAd, so an event raised within that call already has its listener.
  _playCallback = std::move(callback);
  TraceAd(ctx_.trace, "video", kNetwork, "shown");
  ctx_.services.ads.adColony->ShowAd(Ad);
}

void AdColonyManager::ReportPlay(int code, bool ends) {
  // A copy, since one showing reports more than once: kOpened leaves the callback in place for
  // kClosed. The close clears it before calling, so the callback may start another video.
  PlayCallback callback = _playCallback;
  if (ends) _playCallback = nullptr;
  if (callback) callback(code);
}

}  // namespace game
