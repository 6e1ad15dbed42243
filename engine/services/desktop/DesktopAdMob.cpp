// Sections: the core (the event thread and its hand-over); banner views; interstitials; the
// rewarded video; the client.
#include "engine/services/desktop/DesktopAdMob.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/services/desktop/HouseAds.h"
#include "engine/ui/Widgets.h"

namespace rebound {

namespace {
constexpr const char* kNetwork = "AdMob";
constexpr uint32_t kDrawSalt = 0x41644d6fu;
constexpr std::chrono::seconds kSettleLimit{5};
}  // namespace

// ---- The core ------------------------------------------------------------------------------

struct DesktopAdMob::Core final : MainThreadQueue::Stepper, std::enable_shared_from_this<Core> {
  // An ad object as both threads see it. (lock): under `mutex`; (main): main thread only.
  struct Target {
    AdListener listener;                        // (lock) a banner's or an interstitial's
    std::vector<VideoListener> videoListeners;  // (lock) the video's
    bool loaded = false;                        // (lock) set by the thread as it raises Loaded
    bool destroyed = false;                     // (lock)
    uint64_t loadSerial = 0;                    // (lock) a later load replaces the one in flight
    bool hidden = false;                        // (main) a banner hidden by Hide
    Ref<GameObject> ui;                         // (main) what is on screen
  };
  struct Event {
    std::shared_ptr<Target> target;
    bool video = false;
    AdEvent adEvent = AdEvent::Loaded;
    VideoEvent videoEvent = VideoEvent::Loaded;
    EventArgs args;
    uint64_t loadSerial = 0;  // 0: not the answer to a load
    bool filled = false;
  };

  explicit Core(Context& c) : ctx(c), draw(c, "admob", kDrawSalt), mainId(std::this_thread::get_id()) {
    handed = ctx.time.unscaledTime;
  }

  void Start() {
    thread = std::thread([this] { Run(); });
    ctx.mainThread.AddStepper(this);
  }
  // Main thread. Events not raised yet are dropped.
  void Stop() {
    ctx.mainThread.RemoveStepper(this);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }

  bool OnMain() const { return std::this_thread::get_id() == mainId; }

  // A call made off the main thread (by a listener that did not hand over) is carried there.
  template <class F>
  bool Marshal(F&& call) {
    if (OnMain()) return false;
    ctx.mainThread.Post(std::forward<F>(call));
    return true;
  }

  // Stepper: everything due by the time last handed over has been raised.
  void Settle() override {
    if (!OnMain()) return;
    bool settled = true;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // Bounded: a listener that blocks the thread (waiting for the main thread, say) must not
      // hang the game. Only then may an event land a frame late.
      settled = idle.wait_for(lock, kSettleLimit, [&] { return stop || (!raising && !HasDue()); });
    }
    if (!settled) ctx.log.Error("AdMob: a listener has held the client's thread for 5 s; the frame goes on");
    ReconcileBanners();
  }
  void Advance() override {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      handed = ctx.time.unscaledTime;
    }
    wake.notify_all();
  }

  // Main thread: raises `e` on the thread `delay` seconds of unscaled game time from now.
  void Schedule(double delay, Event e) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      events.emplace(std::make_pair(ctx.time.unscaledTime + delay, ++serial), std::move(e));
    }
    wake.notify_all();
  }
  void Raise(const std::shared_ptr<Target>& t, AdEvent what, const char* sender) {
    Event e;
    e.target = t;
    e.adEvent = what;
    e.args.sender = sender;
    e.args.text = "EventArgs";
    Schedule(0, std::move(e));
  }
  void Raise(const std::shared_ptr<Target>& t, VideoEvent what, double delay = 0) {
    Event e;
    e.target = t;
    e.video = true;
    e.videoEvent = what;
    e.args.sender = "RewardBasedVideoAd";
    e.args.text = "EventArgs";
    if (what == VideoEvent::Rewarded) {
      e.args.text = "Reward";
      e.args.rewardType = "Reward";
      e.args.rewardAmount = 1;
    }
    Schedule(delay, std::move(e));
  }
  // Main thread: draws the outcome now and answers after the load time.
  void Load(const std::shared_ptr<Target>& t, bool video, const char* sender) {
    const HouseAdSettings s = draw.Settings();
    const std::string failure = draw.Draw(s);
    Event e;
    e.target = t;
    e.video = video;
    e.filled = failure.empty();
    e.adEvent = e.filled ? AdEvent::Loaded : AdEvent::FailedToLoad;
    e.videoEvent = e.filled ? VideoEvent::Loaded : VideoEvent::FailedToLoad;
    e.args.sender = sender;
    e.args.text = e.filled ? "EventArgs" : "AdFailedToLoadEventArgs";
    e.args.message = failure;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      e.loadSerial = ++t->loadSerial;
    }
    Schedule(s.loadTime, std::move(e));
  }
  bool Loaded(const Target& t) {
    const std::lock_guard<std::mutex> lock(mutex);
    return t.loaded && !t.destroyed;
  }
  // Main thread: takes the loaded ad for a show; false when none has loaded.
  bool TakeLoaded(Target& t) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!t.loaded || t.destroyed) return false;
    t.loaded = false;
    return true;
  }
  // From here on the ad raises nothing; what it shows goes when this runs on the main thread.
  void Destroy(Target& t) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      t.destroyed = true;
      t.listener = nullptr;
    }
    if (OnMain()) RemoveHouseAd(t.ui);
  }
  void AddBanner(const std::shared_ptr<Target>& t) {
    const std::lock_guard<std::mutex> lock(mutex);
    banners.push_back(t);
  }

  // Main thread: each live banner is on screen exactly while it is loaded and not hidden.
  void ReconcileBanners() {
    std::vector<std::shared_ptr<Target>> live;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      for (auto it = banners.begin(); it != banners.end();) {
        if (auto t = it->lock()) {
          live.push_back(std::move(t));
          ++it;
        } else {
          it = banners.erase(it);
        }
      }
    }
    for (const std::shared_ptr<Target>& t : live) {
      bool visible = false;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        visible = t->loaded && !t->destroyed && !t->hidden;
      }
      if (visible && !t->ui) {
        t->ui = BuildHouseBanner(
            ctx, kNetwork, kCanvasHeight - kBannerHeightDp * kCanvasPixelsPerDp, kBannerHeightDp,
            [self = weak_from_this(), w = std::weak_ptr<Target>(t)] {
              const auto core = self.lock();
              const auto target = w.lock();
              if (!core || !target) return;
              for (AdEvent e : {AdEvent::Opening, AdEvent::LeavingApplication, AdEvent::Closed})
                core->Raise(target, e, "BannerView");
            });
      } else if (!visible && t->ui) {
        RemoveHouseAd(t->ui);
      }
    }
  }

  // ---- The thread ----
  bool HasDue() const { return !events.empty() && events.begin()->first.first <= handed + kDueSlack; }

  // Under the lock: the event's effect on its ad, and the listener calls to make outside it.
  std::function<void()> Fire(const Event& e) {
    Target& t = *e.target;
    if (t.destroyed) return {};
    if (e.loadSerial != 0) {
      if (e.loadSerial != t.loadSerial) return {};  // replaced by a later load
      if (e.filled) t.loaded = true;
    }
    if (e.video)
      return [ls = t.videoListeners, what = e.videoEvent, args = e.args] {
        for (const VideoListener& l : ls)
          if (l) l(what, args);
      };
    if (!t.listener) return {};
    return [l = t.listener, what = e.adEvent, args = e.args] { l(what, args); };
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || HasDue(); });
      if (stop) break;
      auto node = events.extract(events.begin());
      const std::function<void()> call = Fire(node.mapped());
      raising = true;
      lock.unlock();
      std::string failure;
      try {
        if (call) call();
      } catch (const std::exception& ex) {
        failure = ex.what();
      } catch (...) {
        failure = "an unknown exception";
      }
      if (!failure.empty())  // the log is the main thread's
        ctx.mainThread.Post([this, failure, self = weak_from_this()] {
          if (self.lock()) ctx.log.Error("AdMob: a listener failed: " + failure);
        });
      lock.lock();
      raising = false;
      if (!HasDue()) idle.notify_all();
    }
    raising = false;
    idle.notify_all();
  }

  Context& ctx;
  FillDraw draw;  // main thread
  const std::thread::id mainId;
  std::mutex mutex;
  std::condition_variable wake;                         // the thread: something is due, or stop
  std::condition_variable idle;                         // the main thread: nothing due is left to raise
  std::map<std::pair<double, uint64_t>, Event> events;  // (lock) by due time, then asking order
  uint64_t serial = 0;                                  // (lock)
  double handed = 0;                                    // (lock) the frame's time, from Advance
  bool raising = false;                                 // (lock)
  bool stop = false;                                    // (lock)
  std::vector<std::weak_ptr<Target>> banners;           // (lock)
  std::shared_ptr<Target> video = std::make_shared<Target>();
  std::thread thread;
};

// ---- Banner views and interstitials -------------------------------------------------------

namespace {

using Core = DesktopAdMob::Core;

// What a banner view and an interstitial share: the core, the ad as both threads see it, and
// calls that run on the main thread whichever thread makes them.
class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  AdObject(std::shared_ptr<Core> core, AdMobClient::AdListener listener, const char* sender)
      : core_(std::move(core)), t_(std::make_shared<Core::Target>()), sender_(sender) {
    t_->listener = std::move(listener);
  }
  virtual ~AdObject() { core_->Destroy(*t_); }

 protected:
  template <class Self, class F>
  void OnMain(F call) {
    if (!core_->Marshal([w = weak_from_this(), call] {
          if (const auto s = w.lock()) call(static_cast<Self&>(*s));
        }))
      call(static_cast<Self&>(*this));
  }
  void LoadNow() {
    core_->Settle();
    core_->Load(t_, false, sender_);
  }
  void DestroyNow() {
    core_->Settle();
    core_->Destroy(*t_);
  }

  std::shared_ptr<Core> core_;
  std::shared_ptr<Core::Target> t_;
  const char* sender_;
};

class Banner final : public AdMobClient::BannerView, public AdObject {
 public:
  Banner(std::shared_ptr<Core> core, AdMobClient::AdListener listener)
      : AdObject(std::move(core), std::move(listener), "BannerView") {
    core_->AddBanner(t_);
  }
  void LoadAd(const AdMobClient::AdRequest&) override {
    OnMain<Banner>([](Banner& b) { b.LoadNow(); });
  }
  void Show() override { SetHidden(false); }
  void Hide() override { SetHidden(true); }
  void Destroy() override {
    OnMain<Banner>([](Banner& b) { b.DestroyNow(); });
  }

 private:
  void SetHidden(bool hidden) {
    OnMain<Banner>([hidden](Banner& b) {
      b.t_->hidden = hidden;
      b.core_->Settle();  // draws or removes the banner
    });
  }
};

class Interstitial final : public AdMobClient::InterstitialAd, public AdObject {
 public:
  Interstitial(std::shared_ptr<Core> core, AdMobClient::AdListener listener)
      : AdObject(std::move(core), std::move(listener), "InterstitialAd") {}
  void LoadAd(const AdMobClient::AdRequest&) override {
    OnMain<Interstitial>([](Interstitial& i) { i.LoadNow(); });
  }
  bool IsLoaded() const override {
    core_->Settle();
    return core_->Loaded(*t_);
  }
  void Show() override {
    OnMain<Interstitial>([](Interstitial& i) { i.ShowNow(); });
  }
  void Destroy() override {
    OnMain<Interstitial>([](Interstitial& i) { i.DestroyNow(); });
  }

 private:
  void ShowNow() {
    core_->Settle();
    if (!core_->TakeLoaded(*t_)) {
      core_->ctx.log.Info("AdMob: the interstitial is not loaded yet; nothing shown");
      return;
    }
    using E = AdMobClient::AdEvent;
    const std::weak_ptr<Core> wc = core_;
    const std::weak_ptr<Core::Target> wt = t_;
    auto raise = [wc, wt](E what) {
      return [wc, wt, what] {
        const auto c = wc.lock();
        const auto t = wt.lock();
        if (c && t) c->Raise(t, what, "InterstitialAd");
      };
    };
    t_->ui = BuildHouseScreen(core_->ctx, kNetwork, -1, {raise(E::LeavingApplication), raise(E::Closed)});
    core_->Raise(t_, E::Opening, "InterstitialAd");
  }
};

}  // namespace

// ---- The rewarded video --------------------------------------------------------------------

class DesktopAdMob::Video final : public RewardBasedVideoAd {
 public:
  explicit Video(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  void AddListener(VideoListener listener) override {
    const std::lock_guard<std::mutex> lock(core_->mutex);
    core_->video->videoListeners.push_back(std::move(listener));
  }
  void LoadAd(const AdRequest& request, const std::string& adUnitId) override {
    if (core_->Marshal([w = std::weak_ptr<Core>(core_)] {
          if (const auto c = w.lock()) Load(c);
        }))
      return;
    Load(core_);
  }
  bool IsLoaded() const override {
    core_->Settle();
    return core_->Loaded(*core_->video);
  }
  void Show() override {
    if (core_->Marshal([w = std::weak_ptr<Core>(core_)] {
          if (const auto c = w.lock()) Play(c);
        }))
      return;
    Play(core_);
  }

 private:
  static void Load(const std::shared_ptr<Core>& c) {
    c->Settle();
    c->Load(c->video, true, "RewardBasedVideoAd");
  }
  static void Play(const std::shared_ptr<Core>& c) {
    c->Settle();
    if (!c->TakeLoaded(*c->video)) {
      c->ctx.log.Info("AdMob: the rewarded video is not loaded yet; nothing shown");
      return;
    }
    const double countdown = c->draw.Settings().videoCountdown;
    const std::weak_ptr<Core> wc = c;
    auto raise = [wc](VideoEvent what) {
      return [wc, what] {
        if (const auto core = wc.lock()) core->Raise(core->video, what);
      };
    };
    c->video->ui = BuildHouseScreen(c->ctx, kNetwork, countdown,
                                    {raise(VideoEvent::LeftApplication), raise(VideoEvent::Closed)});
    c->Raise(c->video, VideoEvent::Opening);
    c->Raise(c->video, VideoEvent::Started);
    c->Raise(c->video, VideoEvent::Rewarded, countdown);
  }
  std::shared_ptr<Core> core_;
};

// ---- The client ----------------------------------------------------------------------------

DesktopAdMob::DesktopAdMob(Context& ctx)
    : core_(std::make_shared<Core>(ctx)), video_(std::make_unique<Video>(core_)) {
  core_->Start();
}

DesktopAdMob::~DesktopAdMob() { core_->Stop(); }

std::shared_ptr<AdMobClient::BannerView> DesktopAdMob::CreateBannerView(const std::string&, AdSize,
                                                                        AdPosition, AdListener listener) {
  return std::make_shared<Banner>(core_, std::move(listener));
}

std::shared_ptr<AdMobClient::InterstitialAd> DesktopAdMob::CreateInterstitial(const std::string&,
                                                                              AdListener listener) {
  return std::make_shared<Interstitial>(core_, std::move(listener));
}

AdMobClient::RewardBasedVideoAd& DesktopAdMob::RewardBasedVideo() { return *video_; }

}  // namespace rebound
