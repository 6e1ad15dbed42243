/*
 * Plays the ad network's part with house ads, turning each call into events delivered later.
 * Configure must take effect first, because a request is checked against the zones it stores; a
 * filled request then records a new ad id, and ShowAd accepts an ad only by that record. All state
 * sits in a shared core that pending callbacks hold weakly, so they do nothing once the backend is
 * gone.
 */
#include "engine/services/desktop/DesktopAdColony.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/HouseAds.h"

namespace rebound {

namespace {
constexpr const char* kNetwork = "AdColony";
constexpr uint32_t kDrawSalt = 0x4164436fu;
}  // namespace

// Main thread only.
struct DesktopAdColony::Core : std::enable_shared_from_this<Core> {
  explicit Core(Context& c) : ctx(c), draw(c, "adColony", kDrawSalt), later(c) {}

  // Runs `fire(events)` later on the main thread with the events subscribed by then.
  template <class F>
  void Deliver(double delay, F fire) {
    later.After(delay, [w = weak_from_this(), fire = std::move(fire)] {
      const auto c = w.lock();
      if (!c) return;
      // Calling through the copy keeps the running handler alive even if it calls SetEvents.
      const Events e = c->events;  // a handler may replace them
      fire(e);
    });
  }
  void Expire(const Ad& ad, const std::string& why) {
    ctx.log.Info("AdColony: " + why + "; the ad expires");
    Deliver(0, [ad](const Events& e) {
      if (e.onExpiring) e.onExpiring(ad);
    });
  }

  Context& ctx;
  FillDraw draw;
  TimedDeliveries later;
  Events events;
  // Empty until the first Configure's delay has passed, so earlier requests fail as not
  // configured.
  std::vector<std::string> zones;  // configured
  uint64_t issuedCount = 0;
  // Entries are kept after the show, which is how a second show of the same ad is told from a
  // foreign ad.
  std::map<std::string, bool> issued;  // ad id -> shown already
};

DesktopAdColony::DesktopAdColony(Context& ctx) : core_(std::make_shared<Core>(ctx)) {}
DesktopAdColony::~DesktopAdColony() = default;

void DesktopAdColony::SetEvents(Events events) { core_->events = std::move(events); }

void DesktopAdColony::Configure(const std::string&, const AppOptions&,
                                const std::vector<std::string>& zoneIds) {
  const double delay = core_->draw.Settings().loadTime;
  // Zones are stored even when no handler is set, and before the handler runs, so it can request
  // an ad at once. A later Configure replaces the list rather than adding to it.
  core_->later.After(delay, [w = std::weak_ptr<Core>(core_), zoneIds] {
    const auto c = w.lock();
    if (!c) return;
    c->zones = zoneIds;
    const Events e = c->events;
    if (e.onConfigurationCompleted) e.onConfigurationCompleted(zoneIds);
  });
}

void DesktopAdColony::RequestInterstitialAd(const std::string& zoneId, const AdOptions&) {
  Core& c = *core_;
  if (std::find(c.zones.begin(), c.zones.end(), zoneId) == c.zones.end()) {
    c.ctx.log.Info("AdColony: a request for a zone that is not configured fails");
    c.Deliver(0, [zoneId](const Events& e) {
      if (e.onRequestInterstitialFailed) e.onRequestInterstitialFailed(zoneId);
    });
    return;
  }
  const HouseAdSettings s = c.draw.Settings();
  // The outcome is settled now and only its delivery waits; settings changed during the load time
  // do not alter it. An empty text means the request is filled.
  const std::string failure = c.draw.Draw(s);
  if (!failure.empty()) {
    c.Deliver(s.loadTime, [zoneId, failure, w = std::weak_ptr<Core>(core_)](const Events& e) {
      if (const auto core = w.lock()) core->ctx.log.Info("AdColony: the request failed: " + failure);
      if (e.onRequestInterstitialFailed) e.onRequestInterstitialFailed(zoneId);
    });
    return;
  }
  auto ad = std::make_shared<InterstitialAd>();
  // Only filled requests count, so the ids run adc-1, adc-2 and so on without gaps.
  ad->id = "adc-" + std::to_string(++c.issuedCount);
  ad->zoneId = zoneId;
  c.issued[ad->id] = false;
  c.Deliver(s.loadTime, [ad = Ad(ad)](const Events& e) {
    if (e.onRequestInterstitial) e.onRequestInterstitial(ad);
  });
}

void DesktopAdColony::ShowAd(const Ad& ad) {
  Core& c = *core_;
  // A null ad is mapped to the not-found case so that its id is never read; having no ad to pass
  // to onExpiring, it is only logged.
  const auto it = ad ? c.issued.find(ad->id) : c.issued.end();
  if (it == c.issued.end()) {
    if (!ad) {
      c.ctx.log.Error("AdColony: there is no ad to show");
      return;
    }
    c.Expire(ad, "this ad was not received from the network");
    return;
  }
  if (it->second) {
    c.Expire(ad, "an ad plays once");
    return;
  }
  // Marked before the screen is built, so a second call right after this one already expires the
  // ad.
  it->second = true;
  // Read once for both the screen and the reward, so they agree: with 5, onOpened is scheduled
  // with delay 0 and onRewardGranted with delay 5.
  const double countdown = c.draw.Settings().videoCountdown;
  const std::weak_ptr<Core> w = core_;
  HouseAdControls controls;
  controls.onClose = [w, ad] {
    if (const auto core = w.lock())
      core->Deliver(0, [ad](const Events& e) {
        if (e.onClosed) e.onClosed(ad);
      });
  };
  BuildHouseScreen(c.ctx, kNetwork, countdown, std::move(controls));
  c.Deliver(0, [ad](const Events& e) {
    if (e.onOpened) e.onOpened(ad);
  });
  c.Deliver(countdown, [ad](const Events& e) {
    if (e.onRewardGranted) e.onRewardGranted(ad->zoneId, true, "Reward", 1);
  });
}

}  // namespace rebound
