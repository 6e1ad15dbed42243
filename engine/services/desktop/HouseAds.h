// What the desktop ad network backends share: "house ads" drawn in the window with the UI
// toolkit (so they show in offscreen frames and screenshots too), each network's settings, the
// fill draw and answers delivered later on the main thread.
//
// Implements:
// - the settings of a network, under "ads.<network>.": fillRate (0..1, the share of loads and
//   requests that get an ad), loadTime (seconds of unscaled game time until a load answers),
//   failure (when not empty, every load fails with this message) and videoCountdown (seconds a
//   video runs before its reward and its close control);
// - the fill draw, from a random source of the network's own seeded from the run's seed (the
//   context's random source is not touched, so asking for ads does not change the game's own
//   draws); a fill rate of 0 or 1 draws nothing;
// - the banner: a panel across the canvas, its whole face the control "ad_banner" (a tap on it
//   goes to the ad, not to what lies under it), over the game's UI (kHouseAdBannerOrder);
// - the full-screen ad: an opaque screen over everything but toasts (kHouseAdScreenOrder) that
//   takes every tap, with "ad_action" (the advertiser's button) and "ad_close". A video screen
//   counts down "adCountdown" and shows "ad_close" only once its count-down has ended: a video
//   cannot be closed before, so no reward is ever lost to an early close;
// - TimedDeliveries: work run on the main thread through the context's queue at the first frame
//   whose unscaled game time has reached its due time, never inside the call that asked for it.
//
// Sizes: the canvas's 720 pixels are taken as a 360 dp phone, 2 canvas pixels per dp, so a
// banner 50 dp high is 100 canvas pixels.
// Not implemented: pictures, animation, links (a click opens nothing; the network reports it).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/Math.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"

namespace rebound {

class Context;
class GameObject;
class Label;

inline constexpr int kHouseAdBannerOrder = 10000;
inline constexpr int kHouseAdScreenOrder = 20000;  // under the toasts (30000), as on a phone
inline constexpr float kCanvasPixelsPerDp = 2;
inline constexpr float kBannerHeightDp = 50;
inline constexpr Color kHouseAdBannerColor{0.98f, 0.78f, 0.18f, 1};
inline constexpr Color kHouseAdScreenColor{0.08f, 0.1f, 0.16f, 1};
// Game time is a sum of float frame steps: due times allow for their rounding.
inline constexpr double kDueSlack = 1e-6;

struct HouseAdSettings {
  float fillRate = 0;
  float loadTime = 0;
  std::string failure;
  float videoCountdown = 0;  // networks without rewarded videos have none
  // The settings "ads.<network>.*".
  static HouseAdSettings Read(const Context& ctx, const std::string& network);
};

// The outcome of one load or request: empty when an ad fills it, else the failure's message.
class FillDraw {
 public:
  FillDraw(Context& ctx, std::string network, uint32_t salt)
      : ctx_(ctx), network_(std::move(network)), salt_(salt) {}
  HouseAdSettings Settings() const { return HouseAdSettings::Read(ctx_, network_); }
  std::string Draw(const HouseAdSettings& s);

 private:
  Context& ctx_;
  std::string network_;
  uint32_t salt_;
  Random random_;
  bool seeded_ = false;
};

// Main thread only. The work of an owner that has gone is skipped by the work itself (it holds
// its owner weakly).
class TimedDeliveries {
 public:
  explicit TimedDeliveries(Context& ctx) : ctx_(ctx) {}
  ~TimedDeliveries() { alive_.reset(); }
  void At(double due, std::function<void()> work);
  void After(double seconds, std::function<void()> work);

 private:
  void PostPump();
  void Pump();
  Context& ctx_;
  std::multimap<double, std::function<void()>> pending_;  // by due time, then asking order
  bool pumpPosted_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The count-down of a video screen: "adCountdown" says what is left, and "ad_close" shows once
// the unscaled game time reaches `end`.
class HouseAdCountdown : public Behaviour {
 public:
  void Update() override;
  double end = 0;
  Ref<Label> label;
  Ref<GameObject> close;
};

struct HouseAdControls {
  std::function<void()> onAction;  // "ad_action", or a tap on the banner
  std::function<void()> onClose;   // "ad_close"; the screen is already gone when it runs
};

// A banner `heightDp` high whose top edge is `top` canvas pixels below the canvas's top.
GameObject* BuildHouseBanner(Context& ctx, const std::string& network, float top, float heightDp,
                             std::function<void()> onClick);
// A full-screen ad; `countdown` < 0 makes an interstitial (closable at once), else a video.
GameObject* BuildHouseScreen(Context& ctx, const std::string& network, double countdown,
                             HouseAdControls controls);
// Destroys `root` if it is still there and empties the handle.
void RemoveHouseAd(Ref<GameObject>& root);

// Puts the desktop backends of the three ad networks into the context's slots.
void InstallDesktopAds(Context& ctx);

}  // namespace rebound
