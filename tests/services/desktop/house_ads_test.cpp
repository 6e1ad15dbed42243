// What the desktop ad networks share, and the Audience Network and AdColony backends through the
// frame loop: load outcomes follow each network's settings and arrive later on the main thread,
// the house ads are worked by taps, disposed ads call nothing, bad settings are refused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/services/desktop/DesktopAdsFixture.h"

namespace rebound::testing {
namespace {

using AnCallbacks = AudienceNetworkClient::Callbacks;

// Starts one load of one kind of ad in `s`; `report(filled, message)` runs when it is answered.
using Report = std::function<void(bool filled, const std::string& message)>;
// One row per kind of ad, so the same load cases run over all the networks. The test uses the
// network name to build the settings keys and calls load to start exactly one request.
struct Kind {
  const char* name;
  const char* network;  // the settings' "ads.<network>."
  bool messageInLog;    // the network's failure carries no message: it goes to the log
  std::function<std::shared_ptr<void>(AdsSession& s, Report report)> load;  // returns what to keep alive
};

// Wraps the listener so that its events are passed on through the main thread queue. Any event
// other than Loaded counts as not filled, and its message goes to the report unchanged.
AdMobClient::AdListener AdMobReport(AdsSession& s, Report report) {
  return OnMainThread(s.ctx.mainThread, AdMobClient::AdListener([report](AdMobClient::AdEvent e,
                                                                         const AdMobClient::EventArgs& a) {
                        report(e == AdMobClient::AdEvent::Loaded, a.message);
                      }));
}

// These callbacks go to the client without an OnMainThread wrapper, unlike the AdMob ones, so the
// test's main-thread check covers the client's own delivery here. The two unset callbacks stay
// empty.
AnCallbacks AnReport(Report report) {
  AnCallbacks c;
  c.didLoad = [report] { report(true, ""); };
  c.didFailWithError = [report](const std::string& e) { report(false, e); };
  return c;
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"AdMob banner", "admob", false,
       [](AdsSession& s, Report r) -> std::shared_ptr<void> {
         // The returned pointer is the only reference the test holds to the view, so it has to
         // reach the caller: letting it go here could end the ad before its answer arrives.
         auto b = s.ctx.services.ads.admob->CreateBannerView(
             "unit", AdMobClient::AdSize::SmartBanner, AdMobClient::AdPosition::Bottom, AdMobReport(s, r));
         b->LoadAd({});
         return b;
       }},
      {"AdMob interstitial", "admob", false,
       [](AdsSession& s, Report r) -> std::shared_ptr<void> {
         auto ad = s.ctx.services.ads.admob->CreateInterstitial("unit", AdMobReport(s, r));
         ad->LoadAd({});
         return ad;
       }},
      {"AdMob video", "admob", false,
       [](AdsSession& s, Report r) -> std::shared_ptr<void> {
         // The rewarded video is a single object reached by reference through the client, so there
         // is nothing for the caller to keep and null is returned.
         auto& video = s.ctx.services.ads.admob->RewardBasedVideo();
         video.AddListener(OnMainThread(
             s.ctx.mainThread,
             AdMobClient::VideoListener([r](AdMobClient::VideoEvent e, const AdMobClient::EventArgs& a) {
               r(e == AdMobClient::VideoEvent::Loaded, a.message);
             })));
         video.LoadAd({}, "unit");
         return nullptr;
       }},
      {"Audience Network view", "audienceNetwork", false,
       [](AdsSession& s, Report r) -> std::shared_ptr<void> {
         auto v = s.ctx.services.ads.audienceNetwork->CreateAdView("placement", AnReport(r));
         v->LoadAd();
         return v;
       }},
      {"Audience Network interstitial", "audienceNetwork", false,
       [](AdsSession& s, Report r) -> std::shared_ptr<void> {
         auto ad = s.ctx.services.ads.audienceNetwork->CreateInterstitial("placement", AnReport(r));
         ad->LoadAd();
         return ad;
       }},
      {"AdColony request", "adColony", true,
       [](AdsSession& s, Report r) -> std::shared_ptr<void> {
         AdColonyClient& colony = *s.ctx.services.ads.adColony;
         AdColonyClient::Events e;
         // A request made before configuration completes is answered as failed, so this one is
         // sent from the completion callback. at(0) relies on Configure below naming one zone; an
         // empty list would make it throw.
         e.onConfigurationCompleted = [&colony](const std::vector<std::string>& zones) {
           colony.RequestInterstitialAd(zones.at(0), {true, true});
         };
         e.onRequestInterstitial = [r](AdColonyClient::Ad) { r(true, ""); };
         // This callback carries a zone and no reason, so the message is reported empty and the
         // row's messageInLog flag sends the test to the log instead.
         e.onRequestInterstitialFailed = [r](const std::string&) { r(false, ""); };
         colony.SetEvents(e);
         colony.Configure("app", {"foo", AdColonyClient::AdOrientation::All}, {"zone"});
         return nullptr;
       }},
  };
  return kinds;
}

class HouseAdsTest : public AdsTest {};

TEST_F(HouseAdsTest, LoadsAreAnsweredLaterOnTheMainThreadAsTheNetworksSettingsSay) {
  struct Case {
    const char* name;
    std::vector<std::string> settings;  // without "ads.<network>."
    bool filled;
    const char* message;
  };
  // The last case sets a fill rate of 1 together with a failure text, which shows that a forced
  // failure wins over the fill rate.
  const Case cases[] = {
      {"fill rate 1", {"fillRate=1"}, true, ""},
      {"fill rate 0", {"fillRate=0"}, false, "No fill"},
      {"forced failure", {"fillRate=1", "failure=Server down"}, false, "Server down"},
  };
  for (const Kind& kind : Kinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
      AdsSession s;
      std::vector<std::string> settings = {std::string("ads.") + kind.network + ".loadTime=0.2"};
      for (const std::string& a : c.settings)
        settings.push_back(std::string("ads.") + kind.network + "." + a);
      s.Install(settings);
      int answers = 0;
      bool filled = false;
      std::string message;
      // The callback writes to the locals above by reference, and the returned object is held to
      // the end of the case so that the ad still exists when its answer is due.
      const auto keep = kind.load(s, [&](bool f, const std::string& m) {
        s.Note("answer");
        ++answers;
        filled = f;
        message = m;
      });
      EXPECT_EQ(answers, 0) << "never inside the call";
      // Runs one frame at a time and stops at the first answer. At 60 frames a second the 0.2
      // second load takes about 12 frames, so 120 is a generous limit that only a missing answer
      // reaches.
      for (int i = 0; i < 120 && answers == 0; ++i) s.Frames(1);
      ASSERT_EQ(answers, 1);
      EXPECT_TRUE(s.onMain);
      EXPECT_EQ(filled, c.filled);
      if (kind.messageInLog)
        EXPECT_TRUE(c.filled || s.LogHas(c.message)) << c.message;
      else
        EXPECT_EQ(message, c.message);
    }
  }
}

TEST_F(HouseAdsTest, BadAdSettingsAreRefusedNamingTheKey) {
  // One value above the top of its range, one negative, one too large and one that is no number at
  // all.
  for (const char* bad : {"ads.admob.fillRate=1.5", "ads.audienceNetwork.loadTime=-1",
                          "ads.adColony.videoCountdown=500", "ads.admob.fillRate=lots"}) {
    SCOPED_TRACE(bad);
    const std::string text = bad;
    const std::string key = text.substr(0, text.find('='));
    try {
      ctx.settings.ApplyAssignment(text);
      // Reached only when ApplyAssignment returns normally, which means that the bad value was
      // taken.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(key), std::string::npos) << e.what();
    }
  }
}

class AudienceNetworkTest : public AdsTest {
 protected:
  // Builds callbacks that note what happened under the given name. Take() hands the notes back
  // with the frame number in front and leaves the list empty, so each later Take() sees only what
  // is new.
  AnCallbacks Callbacks(const std::string& what) {
    AnCallbacks c;
    c.didLoad = [this, what] { Note(what + " didLoad"); };
    c.didFailWithError = [this, what](const std::string& e) { Note(what + " didFail: " + e); };
    c.willLogImpression = [this, what] { Note(what + " impression"); };
    c.didClick = [this, what] { Note(what + " click"); };
    return c;
  }
  AudienceNetworkClient& an() { return *ctx.services.ads.audienceNetwork; }
};

TEST_F(AudienceNetworkTest, AViewShowsAtTheGivenYOnceLoadedAndReportsItsImpressionAndClicks) {
  // Even with no load time the answer waits for the next frame, which is why didLoad is expected
  // at frame 1 and not inside LoadAd.
  Install({"ads.audienceNetwork.loadTime=0"});
  const auto view = an().CreateAdView("placement", Callbacks("view"));
  view->Show(590);  // asked before it has loaded: it shows when it loads
  EXPECT_EQ(Control("ad_banner"), nullptr);
  view->LoadAd();
  Frames(1);
  GameObject* face = Control("ad_banner");
  ASSERT_NE(face, nullptr);
  const UiRect r = RectOf(face);
  EXPECT_EQ(r.y, 590);
  EXPECT_EQ(r.h, 100) << "50 dp";
  EXPECT_EQ(r.w, kCanvasWidth);
  Frames(1);
  // A tap uses two frames and its callback arrives in the frame after: two frames have run, the
  // tap takes 3 and 4, and the click is noted at 5.
  ASSERT_TRUE(Tap("ad_banner"));
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"1 view didLoad", "2 view impression", "5 view click"}));

  view->Show(5000);  // below the canvas: kept on it, and said so
  EXPECT_TRUE(LogHas("kept on the screen"));
  ASSERT_NE(Control("ad_banner"), nullptr);
  // The banner is 100 high, so the lowest position that keeps it whole puts its bottom edge
  // exactly on the canvas edge.
  EXPECT_EQ(RectOf(Control("ad_banner")).y + 100, kCanvasHeight);
  Frames(2);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "one impression a load";

  // Disposing takes the banner down at once, and the load and show that follow must have no
  // effect: no callback and no control.
  view->Dispose();
  EXPECT_EQ(Control("ad_banner"), nullptr);
  view->LoadAd();
  view->Show(0);
  Frames(3);
  EXPECT_EQ(Take(), std::vector<std::string>{});
  EXPECT_EQ(Control("ad_banner"), nullptr);
}

TEST_F(AudienceNetworkTest, AnInterstitialIsValidUntilShownAndItsScreenIsWorkedByTaps) {
  Install({"ads.audienceNetwork.loadTime=0.1"});
  const auto ad = an().CreateInterstitial("placement", Callbacks("interstitial"));
  ad->LoadAd();
  EXPECT_FALSE(ad->IsValid());
  // A load of 0.1 seconds is 6 frames, so the seventh is one to spare; the notes below show the
  // answer at frame 6.
  Frames(7);
  ASSERT_TRUE(ad->IsValid());
  ad->Show();
  // Showing uses up the load immediately, before the screen is closed, so another Show needs
  // another LoadAd.
  EXPECT_FALSE(ad->IsValid());
  ASSERT_NE(ctx.world.Find("houseAdScreen"), nullptr);
  ASSERT_TRUE(Tap("ad_action"));
  ASSERT_TRUE(Tap("ad_close"));
  EXPECT_EQ(ctx.world.Find("houseAdScreen"), nullptr);
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"6 interstitial didLoad", "8 interstitial impression",
                                              "10 interstitial click"}));
  ad->Show();
  EXPECT_TRUE(LogHas("the interstitial is not loaded"));
  EXPECT_EQ(ctx.world.Find("houseAdScreen"), nullptr);

  ad->LoadAd();
  ad->Dispose();  // while loading
  // Ten frames go past the 6 that the load needs, so silence here means that the answer was
  // dropped and is not merely late.
  Frames(10);
  EXPECT_EQ(Take(), std::vector<std::string>{});
}

class AdColonyTest : public AdsTest {
 protected:
  AdColonyClient::Events Events() {
    AdColonyClient::Events e;
    e.onConfigurationCompleted = [this](const std::vector<std::string>& zones) {
      Note("configured " + std::to_string(zones.size()));
    };
    // Keeps the ad handle, because ShowAd needs it later; the test also plays it a second time to
    // see it refused.
    e.onRequestInterstitial = [this](AdColonyClient::Ad ad) {
      received = ad;
      Note("received");
    };
    e.onRequestInterstitialFailed = [this](const std::string& zone) { Note("failed " + zone); };
    e.onOpened = [this](AdColonyClient::Ad) { Note("opened"); };
    e.onClosed = [this](AdColonyClient::Ad) { Note("closed"); };
    e.onExpiring = [this](AdColonyClient::Ad) { Note("expiring"); };
    e.onRewardGranted = [this](const std::string& zone, bool ok, const std::string& name, int amount) {
      Note("reward " + zone + " " + (ok ? "ok " : "no ") + name + " " + std::to_string(amount));
    };
    return e;
  }
  AdColonyClient& colony() { return *ctx.services.ads.adColony; }
  AdColonyClient::Ad received;
};

TEST_F(AdColonyTest, ConfiguresRequestsAndPlaysEachAdOnceRewardingAtTheEndOfItsCountDown) {
  Install({"ads.adColony.loadTime=0", "ads.adColony.videoCountdown=1"});
  colony().SetEvents(Events());
  // The early request fails instead of waiting for Configure, and its answer is delivered in frame
  // 1 ahead of the configuration, in the order of the calls.
  colony().RequestInterstitialAd("zone", {true, true});  // not configured yet
  colony().Configure("app", {"foo", AdColonyClient::AdOrientation::All}, {"zone"});
  Frames(1);
  colony().RequestInterstitialAd("zone", {true, true});
  Frames(1);
  ASSERT_NE(received, nullptr);
  EXPECT_EQ(received->zoneId, "zone");
  EXPECT_EQ(Take(), (std::vector<std::string>{"1 failed zone", "1 configured 1", "2 received"}));

  colony().ShowAd(received);  // at frame 2: the reward is due at frame 62
  ASSERT_NE(ctx.world.Find("houseAdScreen"), nullptr);
  // Stops at frame 61, one before the reward is due, to check the last moment without a close
  // button. The next frame reaches 62 and grants the reward.
  Frames(59);
  EXPECT_EQ(Control("ad_close"), nullptr) << "no way out before the count-down ends";
  Frames(1);
  ASSERT_TRUE(Tap("ad_close"));
  EXPECT_EQ(ctx.world.Find("houseAdScreen"), nullptr);
  Frames(1);
  // The second showing opens no screen and is answered with expiring. Closing took frames 63 and
  // 64, so closed is noted at 65 and expiring at 66.
  colony().ShowAd(received);  // played already
  Frames(1);
  EXPECT_EQ(Take(),
            (std::vector<std::string>{"3 opened", "62 reward zone ok Reward 1", "65 closed", "66 expiring"}));
  EXPECT_EQ(ctx.world.Find("houseAdScreen"), nullptr);

  // Configuring again replaces the zones. With an empty list the zone that worked before is no
  // longer known, so its request fails.
  colony().Configure("app", {"foo", AdColonyClient::AdOrientation::All}, {});
  Frames(1);
  colony().RequestInterstitialAd("zone", {true, true});
  Frames(1);
  EXPECT_EQ(Take(), (std::vector<std::string>{"67 configured 0", "68 failed zone"}));
}

}  // namespace
}  // namespace rebound::testing
