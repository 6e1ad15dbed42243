// The desktop AdMob backend through the frame loop: its events are raised on its own thread and
// handed to the main thread by listeners wrapped with OnMainThread, land at the same frame in
// every run, and its house ads are worked through the pointer. These cases also make up the
// ThreadSanitizer stage (label "tsan"): a race between the client's thread and main-thread state
// fails them there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/services/desktop/DesktopAdMob.h"
#include "tests/services/desktop/DesktopAdsFixture.h"

namespace rebound::testing {
namespace {

using AdEvent = AdMobClient::AdEvent;
using VideoEvent = AdMobClient::VideoEvent;
using Args = AdMobClient::EventArgs;

// The returned words end up in the recorded notes, which the tests compare as whole strings, so
// renaming one changes expected lists below. With no default case, a compiler that checks switches
// over enums can point out an enumerator left unhandled; a value outside the enum falls through to
// "?".
const char* Name(AdEvent e) {
  switch (e) {
    case AdEvent::Loaded:
      return "Loaded";
    case AdEvent::FailedToLoad:
      return "FailedToLoad";
    case AdEvent::Opening:
      return "Opening";
    case AdEvent::Closed:
      return "Closed";
    case AdEvent::LeavingApplication:
      return "LeavingApplication";
  }
  return "?";
}

// Overload for the video's events, so Listener can call Name(e) for either event type.
const char* Name(VideoEvent e) {
  switch (e) {
    case VideoEvent::Loaded:
      return "Loaded";
    case VideoEvent::FailedToLoad:
      return "FailedToLoad";
    case VideoEvent::Opening:
      return "Opening";
    case VideoEvent::Started:
      return "Started";
    case VideoEvent::Rewarded:
      return "Rewarded";
    case VideoEvent::Closed:
      return "Closed";
    case VideoEvent::LeftApplication:
      return "LeftApplication";
  }
  return "?";
}

// Optional parts are added only when filled in: a plain event gives "banner Loaded", a message of
// "No fill" gives "banner FailedToLoad: No fill", and a reward gives "video Rewarded Reward/1".
// The cast drops any fraction of the amount.
std::string Describe(const std::string& what, const char* event, const Args& a) {
  std::string s = what + " " + event;
  if (!a.message.empty()) s += ": " + a.message;
  if (!a.rewardType.empty()) s += " " + a.rewardType + "/" + std::to_string(static_cast<int>(a.rewardAmount));
  return s;
}

class DesktopAdMobTest : public AdsTest {
 protected:
  AdMobClient& admob() { return *ctx.services.ads.admob; }

  // As an adapter must: the listener runs on the client's thread and hands the event over.
  template <class Event>
  std::function<void(Event, const Args&)> Listener(const std::string& what) {
    // Note reads the frame count and appends to a plain vector, both main-thread state, so it may
    // run only inside the wrapped function. `what` is captured by value because the listener
    // outlives this call.
    auto onMainThread = OnMainThread(
        ctx.mainThread, std::function<void(Event, const Args&)>(
                            [this, what](Event e, const Args& a) { Note(Describe(what, Name(e), a)); }));
    // This outer function runs on whichever thread raises the event. It touches only the atomic
    // counters and the constant thread id before handing over.
    return [this, onMainThread](Event e, const Args& a) {
      (std::this_thread::get_id() == mainThread ? raisedOnMain : raisedOffMain)++;
      onMainThread(e, a);
    };
  }
  std::shared_ptr<AdMobClient::BannerView> Banner() {
    return admob().CreateBannerView("unit", AdMobClient::AdSize::SmartBanner, AdMobClient::AdPosition::Bottom,
                                    Listener<AdEvent>("banner"));
  }
  std::shared_ptr<AdMobClient::InterstitialAd> Interstitial() {
    return admob().CreateInterstitial("unit", Listener<AdEvent>("interstitial"));
  }
  // True for interstitials and rewarded videos alike, as both put up an object of this name.
  bool Screen() { return ctx.world.Find("houseAdScreen") != nullptr; }
  // Meant for the end of a test, once events have come through: the first check makes sure
  // something was raised, without which the zero below would prove nothing.
  void ExpectHandedOver() {
    EXPECT_GT(raisedOffMain.load(), 0);
    EXPECT_EQ(raisedOnMain.load(), 0) << "every event is raised on the client's own thread";
    EXPECT_TRUE(onMain) << "and reaches the main thread through the queue";
  }

  // Atomic because Listener counts on the raising thread while the test reads on the main one.
  std::atomic<int> raisedOffMain = 0;
  std::atomic<int> raisedOnMain = 0;
};

TEST_F(DesktopAdMobTest, TheBannerLoadsAfterItsLoadTimeAcrossTheBottomAndHidesShowsAndTakesTaps) {
  Install({"ads.admob.loadTime=0.5"});
  Frames(1);
  const auto banner = Banner();
  banner->LoadAd({});  // frame 1: due at 31/60 s, raised in frame 31, handed over in frame 32
  // Runs to frame 31, where the load is raised but not yet handed over, so nothing may be visible
  // or noted.
  Frames(30);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(Control("ad_banner"), nullptr);
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"32 banner Loaded"}));
  GameObject* face = Control("ad_banner");
  ASSERT_NE(face, nullptr) << "a loaded banner shows by itself";
  const UiRect r = RectOf(face);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.w, kCanvasWidth);
  EXPECT_EQ(r.h, kBannerHeightDp * kCanvasPixelsPerDp);
  EXPECT_EQ(r.y + r.h, kCanvasHeight) << "at the bottom edge";

  // Hiding and showing act at once: no frame is run between the calls and the checks.
  banner->Hide();
  EXPECT_EQ(Control("ad_banner"), nullptr);
  banner->Show();
  ASSERT_NE(Control("ad_banner"), nullptr);

  // The tap takes two frames, finger down in 33 and up in 34, and the frame after it delivers all
  // three events together in 35.
  ASSERT_TRUE(Tap("ad_banner"));
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"35 banner Opening", "35 banner LeavingApplication",
                                              "35 banner Closed"}));
  banner->Destroy();
  EXPECT_EQ(Control("ad_banner"), nullptr);
  ExpectHandedOver();
}

TEST_F(DesktopAdMobTest, AnInterstitialShowsFullScreenOnceAndItsCloseControlTakesItDown) {
  Install({"ads.admob.loadTime=0"});
  const auto ad = Interstitial();
  // Showing too early leaves a log line and raises nothing: the first list taken below holds only
  // the Loaded.
  ad->Show();
  EXPECT_TRUE(LogHas("the interstitial is not loaded yet"));
  ad->LoadAd({});
  Frames(2);
  EXPECT_EQ(Take(), (std::vector<std::string>{"1 interstitial Loaded"}));
  EXPECT_TRUE(ad->IsLoaded());

  ad->Show();
  EXPECT_TRUE(Screen());
  EXPECT_FALSE(ad->IsLoaded()) << "a shown interstitial is used up";
  // Shown at frame 2, so Opening arrives in 3. This tap spans frames 3 and 4 and is reported in 5;
  // the tap on the close control spans 5 and 6 and is reported in 7. Following the ad's action
  // does not take the screen down.
  ASSERT_TRUE(Tap("ad_action"));
  EXPECT_TRUE(Screen());
  ASSERT_TRUE(Tap("ad_close"));
  EXPECT_FALSE(Screen());
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"3 interstitial Opening", "5 interstitial LeavingApplication",
                                              "7 interstitial Closed"}));
  ExpectHandedOver();
}

TEST_F(DesktopAdMobTest, TheVideoRewardsOnlyWhenItsCountDownHasEndedAndThenCloses) {
  Install({"ads.admob.loadTime=0", "ads.admob.videoCountdown=2"});
  AdMobClient::RewardBasedVideoAd& video = admob().RewardBasedVideo();
  // The client has a single video object handed out by reference, so its listener is added
  // afterwards and the unit is named with each load.
  video.AddListener(Listener<VideoEvent>("video"));
  video.Show();  // nothing loaded: nothing shown
  EXPECT_FALSE(Screen());
  video.LoadAd({}, "unit");
  Frames(2);
  ASSERT_TRUE(video.IsLoaded());
  video.Show();  // at frame 2: the reward is due at frame 122
  EXPECT_FALSE(video.IsLoaded());
  ASSERT_TRUE(Screen());
  Frames(119);  // to frame 121
  EXPECT_EQ(Control("ad_close"), nullptr) << "no way out before the count-down ends";
  // A scripted click is used because Tap would return false without running a frame. Even in the
  // frame the reward falls due the control is not there to be clicked.
  Click("ad_close");  // frame 122
  EXPECT_TRUE(LogHas("click ad_close: no active control"));
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"1 video Loaded", "3 video Opening", "3 video Started",
                                              "123 video Rewarded Reward/1"}));
  // The control exists once the reward has been delivered in 123. The tap takes frames 124 and
  // 125, so Closed is noted in 126.
  ASSERT_TRUE(Tap("ad_close"));
  EXPECT_FALSE(Screen());
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"126 video Closed"}));
  ExpectHandedOver();
}

TEST_F(DesktopAdMobTest, DestroyedAdsRaiseNothingMore) {
  Install({"ads.admob.loadTime=0.5"});
  struct Case {
    const char* name;
    int framesBeforeDestroy;  // after the load was asked for
    bool showFirst;           // the interstitial is on screen when destroyed
  };
  // A load takes 30 frames here, so 10 frames leave both ads still loading and 40 leave both
  // loaded.
  for (const Case c : {Case{"while loading", 10, false}, Case{"while on screen", 40, true}}) {
    SCOPED_TRACE(c.name);
    const auto banner = Banner();
    const auto ad = Interstitial();
    banner->LoadAd({});
    ad->LoadAd({});
    Frames(c.framesBeforeDestroy);
    if (c.showFirst) {
      ad->Show();
      ASSERT_TRUE(Screen());
      Frames(1);  // its Opening, raised before the end, is handed over
    }
    // Drops what was noted before the end, so the empty list expected below covers only what
    // follows Destroy.
    Take();
    banner->Destroy();
    ad->Destroy();
    EXPECT_FALSE(Screen());
    EXPECT_EQ(Control("ad_banner"), nullptr);
    // A load asked of a destroyed banner must go unanswered too. The 60 frames after it are twice
    // the load time, enough for any answer to show up.
    banner->LoadAd({});
    Frames(60);
    EXPECT_EQ(Take(), std::vector<std::string>{}) << "no load answer, no Closed";
    EXPECT_FALSE(ad->IsLoaded());
  }
}

// One run of a busy ad scenario on its own context: every answer is followed by a new load, with
// fills drawn at a rate of one half.
std::vector<std::string> BusyRun(uint32_t seed) {
  // A session apart from the fixture's, so two runs share no world, clock or random state and can
  // be compared.
  AdsSession run(seed);
  run.Install({"ads.admob.fillRate=0.5", "ads.admob.loadTime=0.25", "ads.admob.videoCountdown=0.5"});
  AdMobClient& admob = *run.ctx.services.ads.admob;
  std::shared_ptr<AdMobClient::InterstitialAd> ad;
  std::shared_ptr<AdMobClient::BannerView> banner;
  // The listeners capture these variables by reference and use them when an event is handed over,
  // so `ad` and `banner` must be declared first and filled in before any load is asked for.
  ad = admob.CreateInterstitial(
      "unit", OnMainThread(run.ctx.mainThread, AdMobClient::AdListener([&](AdEvent e, const Args& a) {
                             run.Note(Describe("interstitial", Name(e), a));
                             if (e == AdEvent::Loaded) ad->Show();
                             // After a Loaded the ad is shown first and the next load asked for
                             // straight away, while it is still on screen.
                             if (e != AdEvent::Opening) ad->LoadAd({});
                           })));
  banner = admob.CreateBannerView(
      "unit", AdMobClient::AdSize::SmartBanner, AdMobClient::AdPosition::Bottom,
      OnMainThread(run.ctx.mainThread, AdMobClient::AdListener([&](AdEvent e, const Args& a) {
                     run.Note(Describe("banner", Name(e), a));
                     banner->LoadAd({});
                   })));
  AdMobClient::RewardBasedVideoAd& video = admob.RewardBasedVideo();
  video.AddListener(
      OnMainThread(run.ctx.mainThread, AdMobClient::VideoListener([&](VideoEvent e, const Args& a) {
                     run.Note(Describe("video", Name(e), a));
                     if (e == VideoEvent::Loaded) video.Show();
                     // Unlike the interstitial, the video loads again only after a failure or once
                     // it is closed, so loading and showing take turns.
                     if (e == VideoEvent::FailedToLoad || e == VideoEvent::Closed) video.LoadAd({}, "unit");
                   })));
  ad->LoadAd({});
  banner->LoadAd({});
  video.LoadAd({}, "unit");
  for (int frame = 0; frame < 600; ++frame) {
    // The choice depends only on the loop count and the state of the run, never on real time,
    // which keeps runs repeatable. A tap uses two frames, so the loop covers somewhat more than
    // 600.
    if (run.Control("ad_close") && frame % 7 == 0)
      run.Tap("ad_close");
    else
      run.Frames(1);
  }
  EXPECT_TRUE(run.onMain);
  return run.notes;
}

TEST_F(DesktopAdMobTest, EventsLandInTheSameFramesInEveryRun) {
  const std::vector<std::string> first = BusyRun(99);
  // Guards against two empty or nearly empty runs comparing equal.
  ASSERT_GT(first.size(), 30u);
  auto has = [&](const std::string& what) {
    return std::any_of(first.begin(), first.end(),
                       [&](const std::string& n) { return n.find(what) != std::string::npos; });
  };
  EXPECT_TRUE(has("Loaded") && has("FailedToLoad: No fill") && has("Rewarded") && has("video Closed") &&
              has("interstitial Closed"));
  // Each note begins with its frame number, so equality covers when events arrived as well as
  // which and in what order.
  EXPECT_EQ(BusyRun(99), first);
  EXPECT_NE(BusyRun(100), first) << "the fills are drawn from the run's seed";
}

// Main-thread state that the hand-over writes and the frame reads.
struct Watcher : Behaviour {
  // Raised by the listener after the hand-over, with no lock or atomic; Update reads it in the
  // same thread.
  int loads = 0;
  int seen = 0;
  std::shared_ptr<AdMobClient::BannerView> banner;
  void Update() override {
    // Several loads between two updates lead to one Show, since only a change in the count
    // matters.
    if (seen == loads) return;
    seen = loads;
    banner->Show();  // calls in while the client's thread may be raising
  }
};

TEST_F(DesktopAdMobTest, ListenersThatHandOverWriteMainThreadStateWithoutARace) {
  Install({"ads.admob.fillRate=0.5", "ads.admob.loadTime=0"});
  GameObject* go = ctx.world.CreateObject("watcher");
  Watcher* w = go->AddComponent<Watcher>();
  std::vector<std::string> seen;  // main-thread state
  const AdMobClient::AdListener listener = [&](AdEvent e, const Args& a) {
    seen.push_back(Describe("banner", Name(e), a));
    w->loads += e == AdEvent::Loaded;
    // Every answer, a failure included, asks for the next load, which keeps the client's thread
    // busy for the whole run.
    w->banner->LoadAd({});
  };
  w->banner = admob().CreateBannerView(
      "unit", AdMobClient::AdSize::SmartBanner, AdMobClient::AdPosition::Bottom,
      [&, handOver = OnMainThread(ctx.mainThread, listener)](AdEvent e, const Args& a) {
        raisedOffMain += std::this_thread::get_id() != mainThread;
        handOver(e, a);
      });
  w->banner->LoadAd({});
  Frames(300);
  // At a fill rate of one half, about 150 of some 300 answers should be loads, so 100 leaves room
  // for chance.
  EXPECT_GT(w->loads, 100);
  EXPECT_GE(seen.size(), 290u) << "one answer a frame";
  // At least, not equal: an event may have been raised and still be waiting for its hand-over when
  // the frames end.
  EXPECT_GE(raisedOffMain.load(), static_cast<int>(seen.size()));
}

TEST_F(DesktopAdMobTest, TheClientThreadEndsWithTheBackendWhateverIsStillDue) {
  // Thirty seconds is 1800 frames, far beyond the few run here, so the load is still pending when
  // the backend goes.
  Install({"ads.admob.loadTime=30"});
  const auto banner = Banner();
  banner->LoadAd({});
  Frames(2);
  ctx.services.ads.admob.reset();  // joins its thread; the due load is dropped
  banner->Hide();                  // a view that outlived its client stays harmless
  Frames(2);
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace rebound::testing
