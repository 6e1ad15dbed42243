/*
 * Simulates ad views and interstitials with house ads, answering through delayed callbacks. Both
 * kinds wrap a shared Ad record, and Load, Deliver and Dispose work on that record. Load draws the
 * outcome at once and reports it after the load time; clicks and impressions go through Deliver.
 * Queued work holds the record weakly and checks its disposed flag, so it neither keeps an ad
 * alive nor calls back for a dead one.
 */
#include "engine/services/desktop/DesktopAudienceNetwork.h"

#include <algorithm>
#include <utility>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/HouseAds.h"
#include "engine/ui/Widgets.h"

namespace rebound {

namespace {
constexpr const char* kNetwork = "Audience Network";
constexpr uint32_t kDrawSalt = 0x46414e21u;
}  // namespace

// Shared by the backend and every ad it creates, so an ad can outlive the backend object. The
// context is held by reference and must outlive them all.
struct DesktopAudienceNetwork::Core {
  explicit Core(Context& c) : ctx(c), draw(c, "audienceNetwork", kDrawSalt), later(c) {}
  Context& ctx;
  FillDraw draw;
  TimedDeliveries later;
};

namespace {

using Core = DesktopAudienceNetwork::Core;
using Callbacks = AudienceNetworkClient::Callbacks;

// One ad view or interstitial. Main thread only.
struct Ad {
  Callbacks callbacks;
  bool loaded = false;
  bool disposed = false;
  // Number of the newest load; an answer carrying an older number is dropped.
  uint64_t loadSerial = 0;
  Ref<GameObject> ui;
};

// Calls `pick(callbacks)` later on the main thread, unless the ad is disposed of by then.
template <class Pick>
void Deliver(Core& core, const std::shared_ptr<Ad>& ad, Pick pick) {
  core.later.After(0, [w = std::weak_ptr<Ad>(ad), pick] {
    const auto a = w.lock();
    if (!a || a->disposed) return;
    const Callbacks c = a->callbacks;  // a callback may dispose of the ad
    pick(c);
  });
}

// Draws the outcome now; `loaded` runs on the ad's didLoad, before the callback.
void Load(Core& core, const std::shared_ptr<Ad>& ad, std::function<void()> loaded) {
  // Settings and outcome are fixed when the load is asked, so changing a setting during the wait
  // does not alter this answer.
  const HouseAdSettings s = core.draw.Settings();
  const std::string failure = core.draw.Draw(s);
  // Two quick loads get serials 1 and 2. When the first timer fires it finds 2 and drops out, so
  // just the second load is answered.
  const uint64_t serial = ++ad->loadSerial;
  core.later.After(s.loadTime, [w = std::weak_ptr<Ad>(ad), serial, failure, loaded = std::move(loaded)] {
    const auto a = w.lock();
    if (!a || a->disposed || a->loadSerial != serial) return;
    // A copy, because the callback may dispose of the ad, which clears the stored callbacks while
    // one of them is still running.
    const Callbacks c = a->callbacks;
    if (!failure.empty()) {
      if (c.didFailWithError) c.didFailWithError(failure);
      return;
    }
    // Set before didLoad runs, so a Show made inside that callback already finds the ad loaded.
    // The callback may also dispose of the ad, hence the second check before the hook.
    a->loaded = true;
    if (c.didLoad) c.didLoad();
    if (loaded && !a->disposed) loaded();
  });
}

// Runs twice for an ad that is disposed of by hand and then destroyed. The flag stops deliveries
// already queued, and clearing the callbacks releases whatever they captured.
void Dispose(Ad& ad) {
  ad.disposed = true;
  ad.callbacks = {};
  RemoveHouseAd(ad.ui);
}

class View final : public AudienceNetworkClient::AdView, public std::enable_shared_from_this<View> {
 public:
  View(std::shared_ptr<Core> core, Callbacks callbacks)
      : core_(std::move(core)), ad_(std::make_shared<Ad>()) {
    ad_->callbacks = std::move(callbacks);
  }
  ~View() override { rebound::Dispose(*ad_); }
  void LoadAd() override {
    impressionLogged_ = false;
    // Needs the view to be owned by a shared_ptr, as CreateAdView makes it.
    Load(*core_, ad_, [w = weak_from_this()] {
      if (const auto v = w.lock()) v->Reconcile();
    });
  }
  void Show(double y) override {
    const float height = kBannerHeightDp * kCanvasPixelsPerDp;
    // Keeps the whole banner on the canvas: a y of -20 becomes 0, and one too far down becomes the
    // canvas height less the banner height.
    const float top = std::clamp(static_cast<float>(y), 0.0f, kCanvasHeight - height);
    if (top != static_cast<float>(y))
      core_->ctx.log.Warning("Audience Network: an ad view at y " + std::to_string(y) +
                             " is kept on the screen");
    // Reconcile builds a banner only when there is none, so the old one must go before a new
    // position can take effect. A repeated Show at the same y leaves the banner alone.
    if (showAsked_ && top != top_) RemoveHouseAd(ad_->ui);  // moved
    showAsked_ = true;
    top_ = top;
    Reconcile();
  }
  void Dispose() override { rebound::Dispose(*ad_); }

 private:
  // Called by Show and after a load, in either order; the call that finds both conditions met
  // builds the banner.
  void Reconcile() {
    if (ad_->disposed || !ad_->loaded || !showAsked_) return;
    if (!ad_->ui)
      ad_->ui = BuildHouseBanner(core_->ctx, kNetwork, top_, kBannerHeightDp,
                                 [c = core_, w = std::weak_ptr<Ad>(ad_)] {
                                   if (const auto a = w.lock())
                                     Deliver(*c, a, [](const Callbacks& cb) {
                                       if (cb.didClick) cb.didClick();
                                     });
                                 });
    if (impressionLogged_) return;
    // Set before the delivery is queued, so further Show calls add no second impression until
    // LoadAd clears it.
    impressionLogged_ = true;
    Deliver(*core_, ad_, [](const Callbacks& cb) {
      if (cb.willLogImpression) cb.willLogImpression();
    });
  }
  std::shared_ptr<Core> core_;
  std::shared_ptr<Ad> ad_;
  bool showAsked_ = false;
  float top_ = 0;
  bool impressionLogged_ = false;  // for the current load
};

class Interstitial final : public AudienceNetworkClient::InterstitialAd {
 public:
  Interstitial(std::shared_ptr<Core> core, Callbacks callbacks)
      : core_(std::move(core)), ad_(std::make_shared<Ad>()) {
    ad_->callbacks = std::move(callbacks);
  }
  ~Interstitial() override { rebound::Dispose(*ad_); }
  void LoadAd() override { Load(*core_, ad_, nullptr); }
  bool IsValid() const override { return ad_->loaded && !ad_->disposed; }
  void Show() override {
    if (!IsValid()) {
      core_->ctx.log.Info("Audience Network: the interstitial is not loaded; nothing shown");
      return;
    }
    // One load pays for one showing: a second Show logs and returns until another load succeeds.
    ad_->loaded = false;  // shown: no longer valid
    const std::shared_ptr<Core> c = core_;
    const std::weak_ptr<Ad> w = ad_;
    HouseAdControls controls;
    controls.onAction = [c, w] {
      if (const auto a = w.lock())
        Deliver(*c, a, [](const Callbacks& cb) {
          if (cb.didClick) cb.didClick();
        });
    };
    ad_->ui = BuildHouseScreen(core_->ctx, kNetwork, -1, std::move(controls));
    Deliver(*core_, ad_, [](const Callbacks& cb) {
      if (cb.willLogImpression) cb.willLogImpression();
    });
  }
  void Dispose() override { rebound::Dispose(*ad_); }

 private:
  std::shared_ptr<Core> core_;
  std::shared_ptr<Ad> ad_;
};

}  // namespace

DesktopAudienceNetwork::DesktopAudienceNetwork(Context& ctx) : core_(std::make_shared<Core>(ctx)) {}
DesktopAudienceNetwork::~DesktopAudienceNetwork() = default;

std::shared_ptr<AudienceNetworkClient::AdView> DesktopAudienceNetwork::CreateAdView(const std::string&,
                                                                                    Callbacks callbacks) {
  // The placement id is ignored, so all ads of this backend share the same settings and fill draw.
  return std::make_shared<View>(core_, std::move(callbacks));
}

std::shared_ptr<AudienceNetworkClient::InterstitialAd> DesktopAudienceNetwork::CreateInterstitial(
    const std::string&, Callbacks callbacks) {
  return std::make_shared<Interstitial>(core_, std::move(callbacks));
}

}  // namespace rebound
