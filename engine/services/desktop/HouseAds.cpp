/*
 * Shared machinery for the desktop ad networks: reading settings, deciding whether a load is
 * filled, delivering answers later and building the ad objects. TimedDeliveries keeps work sorted
 * by due time and re-posts one pump to the main-thread queue while anything waits. The screens are
 * plain object trees whose taps run the caller's callbacks; a video screen also carries a
 * HouseAdCountdown that reveals its close control. Deliveries and count-downs both use unscaled
 * time, so a paused game does not hold them up.
 */
#include "engine/services/desktop/HouseAds.h"

#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/DesktopAdColony.h"
#include "engine/services/desktop/DesktopAdMob.h"
#include "engine/services/desktop/DesktopAudienceNetwork.h"
#include "engine/services/desktop/ScreenParts.h"

namespace rebound {

using namespace screen_parts;

HouseAdSettings HouseAdSettings::Read(const Context& ctx, const std::string& network) {
  const std::string p = "ads." + network + ".";
  HouseAdSettings s;
  s.fillRate = ctx.settings.GetFloat(p + "fillRate");
  s.loadTime = ctx.settings.GetFloat(p + "loadTime");
  s.failure = ctx.settings.Get(p + "failure");
  // Only the networks that show rewarded videos have a count-down.
  if (ctx.settings.Has(p + "videoCountdown")) s.videoCountdown = ctx.settings.GetFloat(p + "videoCountdown");
  return s;
}

// A configured failure wins even at fill rate 1. Only a rate strictly between 0 and 1 uses the
// random source: at 0.3 a draw of 0.25 fills and 0.3 does not.
std::string FillDraw::Draw(const HouseAdSettings& s) {
  if (!s.failure.empty()) return s.failure;
  if (s.fillRate >= 1) return {};
  if (s.fillRate <= 0) return "No fill";
  if (!seeded_) {
    // Seeded at the first draw, when the run's seed is known.
    random_.Seed(ctx_.random.seed() ^ salt_);
    seeded_ = true;
  }
  return random_.Range(0.0f, 1.0f) < s.fillRate ? std::string() : std::string("No fill");
}

// ---- Deliveries on the main thread ---------------------------------------------------------

void TimedDeliveries::At(double due, std::function<void()> work) {
  // A multimap inserts equal keys after the existing ones, so work with the same due time runs in
  // the order it was asked for.
  pending_.emplace(due, std::move(work));
  PostPump();
}

void TimedDeliveries::After(double seconds, std::function<void()> work) {
  // A negative delay counts as zero, and even then the work waits for the queue instead of running
  // inside this call.
  At(ctx_.time.unscaledTime + std::max(0.0, seconds), std::move(work));
}

void TimedDeliveries::PostPump() {
  if (pumpPosted_) return;
  pumpPosted_ = true;
  // The posted closure may outlive this object, so it checks the weak handle before touching any
  // member.
  ctx_.mainThread.Post([this, alive = std::weak_ptr<int>(alive_)] {
    if (!alive.expired()) Pump();
  });
}

void TimedDeliveries::Pump() {
  // Cleared first, so that this pass, or work that calls At, can post the next pump.
  pumpPosted_ = false;
  const double now = ctx_.time.unscaledTime + kDueSlack;
  // Due work is moved out before any of it runs, because a callback may add to pending_ or destroy
  // this object.
  std::vector<std::function<void()>> ready;
  while (!pending_.empty() && pending_.begin()->first <= now) {
    ready.push_back(std::move(pending_.begin()->second));
    pending_.erase(pending_.begin());
  }
  // Posting has to come before the callbacks, since members may be gone after them.
  if (!pending_.empty()) PostPump();  // runs next frame: the queue is running now
  // A local copy, still readable once a callback has destroyed this object.
  const std::weak_ptr<int> alive = alive_;
  for (std::function<void()>& work : ready) {
    GuardedCall(ctx_.log, "ad network answer", work);
    if (alive.expired()) return;  // the work ended this backend
  }
}

// ---- The screens ---------------------------------------------------------------------------

namespace {

const Color kDark{0.1f, 0.08f, 0.02f, 1};
const Color kDim{0.7f, 0.74f, 0.8f, 1};
const Color kAction{0.2f, 0.55f, 0.35f, 1};
const Color kClose{0.3f, 0.32f, 0.4f, 1};

std::string CountdownText(double remaining) {
  // Rounds up, so 4.2 seconds left reads "5 s". The slack keeps a rounding error such as 5.0000005
  // from showing as 6.
  return "Reward in " + std::to_string(static_cast<int>(std::ceil(remaining - kDueSlack))) + " s";
}

}  // namespace

// Runs on past the end without harm: the close control is activated only while it is inactive, and
// label or control may already be gone.
void HouseAdCountdown::Update() {
  const double remaining = end - world().context().time.unscaledTime;
  Label* l = label.Get();
  GameObject* c = close.Get();
  if (remaining > kDueSlack) {
    if (l) l->text = CountdownText(remaining);
    return;
  }
  if (l) l->text = "Reward earned";
  if (c && !c->activeSelf()) c->SetActive(true);
}

GameObject* BuildHouseBanner(Context& ctx, const std::string& network, float top, float heightDp,
                             std::function<void()> onClick) {
  // Text sizes and offsets scale with this: 50 dp gives 100 pixels, a title font of 32 and a
  // network font of 18.
  const float height = heightDp * kCanvasPixelsPerDp;
  GameObject* root = Root(ctx, "houseAdBanner", kHouseAdBannerOrder);
  GameObject* panel = Node(root, "ad_banner");
  auto* rt = panel->GetComponent<RectTransform>();
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {0, height};
  panel->SetLocalPosition({0, -top, 0});
  panel->AddComponent<Sprite>()->color = kHouseAdBannerColor;
  Control(panel, std::move(onClick));
  Text(Centred(panel, "title", {0, height * 0.12f}, {680, height * 0.5f}), "REBOUND - bounce on!",
       height * 0.32f, true, kDark);
  Text(Centred(panel, "network", {0, -height * 0.28f}, {680, height * 0.3f}), network + " house ad",
       height * 0.18f, false, kDark);
  return root;
}

GameObject* BuildHouseScreen(Context& ctx, const std::string& network, double countdown,
                             HouseAdControls controls) {
  // Zero still means a video, one whose close control is there from the start; only a negative
  // value makes an interstitial.
  const bool video = countdown >= 0;
  GameObject* root = Root(ctx, "houseAdScreen", kHouseAdScreenOrder);
  Backdrop(root, kHouseAdScreenColor);  // "houseAdScreen_backdrop" takes the taps meant for the game

  Text(Centred(root, "title", {0, 420}, {640, 120}), "REBOUND", 96, true, kHouseAdBannerColor);
  Text(Centred(root, "subtitle", {0, 300}, {640, 100}),
       video ? "Watch to the end for your reward" : "Bounce on: one more run!", 40, false, kText);
  Text(Centred(root, "network", {0, 220}, {640, 60}), network + (video ? " house video" : " house ad"), 28,
       false, kDim);
  Button(root, "ad_action", {0, -120}, {420, 120}, "LEARN MORE", kAction, std::move(controls.onAction));

  const Ref<GameObject> self = root;
  GameObject* close = Button(root, "ad_close", {0, -500}, {300, 100}, "CLOSE", kClose,
                             [self, onClose = std::move(controls.onClose)]() mutable {
                               Ref<GameObject> screen = self;
                               // The screen is removed before the callback runs, so onClose may
                               // put up another ad without the two overlapping.
                               RemoveHouseAd(screen);
                               if (onClose) onClose();
                             });
  if (video) {
    auto* timer = root->AddComponent<HouseAdCountdown>();
    timer->end = ctx.time.unscaledTime + countdown;
    timer->label =
        Text(Centred(root, "adCountdown", {0, -330}, {640, 70}), CountdownText(countdown), 36, true, kText);
    timer->close = close;
    if (countdown > kDueSlack) close->SetActive(false);
    // Sets the label and close control at once, so a zero count-down reads "Reward earned" without
    // waiting for a frame.
    timer->Update();
  }
  return root;
}

// Resetting the handle makes a second call harmless.
void RemoveHouseAd(Ref<GameObject>& root) {
  if (GameObject* go = root.Get()) go->world().Destroy(go);
  root.Reset();
}

void InstallDesktopAds(Context& ctx) {
  ctx.services.ads.admob = std::make_unique<DesktopAdMob>(ctx);
  ctx.services.ads.audienceNetwork = std::make_unique<DesktopAudienceNetwork>(ctx);
  ctx.services.ads.adColony = std::make_unique<DesktopAdColony>(ctx);
}

}  // namespace rebound
