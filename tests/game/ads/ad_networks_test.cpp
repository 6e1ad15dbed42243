// The four network adapters under the mediation, each over its network's test double: banner
// waits, interstitial waits and reports, the rewarded video's codes, the vendor path's results and
// AdColony's configuration and codes. Events raised by a double reach the game at the next frame.
#include <gtest/gtest.h>

#include "game/ads/AdColonyManager.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/FAManager.h"
#include "game/ads/VendorAdsManager.h"
#include "tests/game/ads/GameAdsFixture.h"

namespace game::testing {
namespace {

using AdsType = TotalAdsManager::AdsType;
using rebound::AdMobClient;
using VideoEvent = AdMobClient::VideoEvent;

// ---- banners ----

// One banner network as the test sees it, whichever double serves it.
struct BannerProbe {
  size_t (*views)(AdsTest&);
  void (*load)(AdsTest&);  // the newest view loads
  int (*shows)(AdsTest&);
  bool (*gone)(AdsTest&);  // the newest view was destroyed or disposed of
  const char* network;
};

struct BannerCase : NamedCase {
  bool audience;
  double loadAfter;  // seconds of frame time; < 0: never
};

class BannerWaitTest : public AdsTest, public ::testing::WithParamInterface<BannerCase> {
 protected:
  static BannerProbe Probe(bool audience) {
    if (!audience)
      return {[](AdsTest& t) { return t.admob().banners.size(); },
              [](AdsTest& t) { t.admob().banners.back()->FinishLoad(); },
              [](AdsTest& t) { return t.admob().banners.back()->shows.load(); },
              [](AdsTest& t) { return t.admob().banners.back()->destroyed.load(); }, "admob"};
    return {[](AdsTest& t) { return t.audience().adViews.size(); },
            [](AdsTest& t) { t.audience().adViews.back()->DidLoad(); },
            [](AdsTest& t) { return t.audience().adViews.back()->shows; },
            [](AdsTest& t) { return t.audience().adViews.back()->disposed; }, "audience"};
  }
};

TEST_P(BannerWaitTest, ABannerLoadedWithinThirtySecondsShowsAndOneThatIsNotIsDroppedSilently) {
  const BannerCase& c = GetParam();
  const BannerProbe p = Probe(c.audience);
  if (c.audience) {  // the title screen's AdMob banner makes way for Audience Network's
    ads().ShowAds(AdsType::Banner, false);
    Configure(1, &DataManager::BannerAdsDataList, {{"FA", 100}});
    ads().SetAdsModule();
    ads().ShowAds(AdsType::Banner, true);
  }
  ASSERT_EQ(p.views(*this), 1u);
  if (c.loadAfter >= 0) {
    Seconds(c.loadAfter);
    p.load(*this);
    Frames(1);
    EXPECT_EQ(p.shows(*this), 1);
    EXPECT_FALSE(p.gone(*this));
    EXPECT_EQ(AdTrace("banner", p.network, "shown"), 1);
    if (c.audience) {
      EXPECT_EQ(audience().adViews[0]->shownAt, ctx.device.screenHeight / 2 - 50);
    }
    // Asked again while loaded, the adapter shows the same view without a new request.
    if (c.audience)
      FAManager::Instance()->ShowBanner(true);
    else
      AdMobManager::Instance()->ShowBanner(true);
    EXPECT_EQ(p.views(*this), 1u);
    EXPECT_EQ(p.shows(*this), 2);
  } else {
    Seconds(29.9);
    EXPECT_FALSE(p.gone(*this));
    Seconds(0.2);
    EXPECT_TRUE(p.gone(*this));
    EXPECT_EQ(p.shows(*this), 0);
    EXPECT_EQ(Toasts("Banner Loading Failed."), 0);
    EXPECT_EQ(AdTrace("banner", p.network, "failed"), 1);
  }
  // Hidden and shown again, the banner is requested afresh.
  ads().ShowAds(AdsType::Banner, false);
  EXPECT_TRUE(p.gone(*this));
  ads().ShowAds(AdsType::Banner, true);
  EXPECT_EQ(p.views(*this), 2u);
  EXPECT_EQ(AdTrace("banner", p.network, "requested"), 2);
  p.load(*this);
  Frames(1);
  EXPECT_EQ(p.shows(*this), 1);
}

INSTANTIATE_TEST_SUITE_P(Networks, BannerWaitTest,
                         ::testing::Values(BannerCase{"admobAfter25s", false, 25},
                                           BannerCase{"admobNever", false, -1},
                                           BannerCase{"audienceAfter25s", true, 25},
                                           BannerCase{"audienceNever", true, -1}),
                         CaseName());

// Hidden while it is still loading, the banner is dropped at once and its wait with it: the load
// that comes afterwards shows nothing, and the wait never runs out into a failure of a banner no
// one wants any more.
class BannerHiddenWhileLoadingTest : public BannerWaitTest {};

TEST_P(BannerHiddenWhileLoadingTest, IsDroppedWithItsWait) {
  const BannerProbe p = Probe(GetParam().audience);
  if (GetParam().audience) {
    ads().ShowAds(AdsType::Banner, false);
    Configure(1, &DataManager::BannerAdsDataList, {{"FA", 100}});
    ads().SetAdsModule();
    ads().ShowAds(AdsType::Banner, true);
  }
  ASSERT_EQ(p.views(*this), 1u);
  Seconds(1);
  ads().ShowAds(AdsType::Banner, false);
  EXPECT_TRUE(p.gone(*this));
  EXPECT_EQ(AdTrace("banner", p.network, "closed"), 1);
  // The network answers anyway (its object ignores a destroyed view; the adapter must too).
  if (GetParam().audience)
    audience().adViews.back()->disposed = false;
  else
    admob().banners.back()->destroyed = false;
  p.load(*this);
  Seconds(35);
  EXPECT_EQ(p.shows(*this), 0);
  EXPECT_EQ(AdTrace("banner", p.network, "shown"), 0);
  EXPECT_EQ(AdTrace("banner", p.network, "failed"), 0);
  EXPECT_EQ(p.views(*this), 1u) << "nothing requested again";
}

INSTANTIATE_TEST_SUITE_P(Networks, BannerHiddenWhileLoadingTest,
                         ::testing::Values(BannerCase{"admob", false, -1}, BannerCase{"audience", true, -1}),
                         CaseName());

TEST_F(AdsTest, ALateEventOfADroppedBannerIsIgnored) {
  Seconds(30.1);  // the title screen's banner is dropped
  ASSERT_TRUE(admob().banners[0]->destroyed);
  admob().banners[0]->destroyed = false;  // the network raises it anyway
  admob().banners[0]->FinishLoad();
  Frames(1);
  EXPECT_FALSE(AdMobManager::Instance()->_isBannerLoaded);
  AdMobManager::Instance()->ShowBanner(true);  // a new view is requested, the old one is not shown
  EXPECT_EQ(admob().banners.size(), 2u);
  EXPECT_EQ(admob().banners[0]->shows, 0);
}

// ---- interstitials ----

TEST_F(AdsTest, AnAdMobInterstitialShowsWhenLoadedAndCountsARewardedViewOnClose) {
  const int views = data().TotalShowRewardAdsCount, saves = Count("save");
  ads().ShowAds(AdsType::Panel, true);
  Frames(1);
  ASSERT_EQ(admob().interstitials.size(), 1u);
  EXPECT_EQ(admob().interstitials[0]->adUnitId, ctx.settings.Get("ConstantsKeys.AdMob_InterstitialID"));
  admob().interstitials[0]->FinishLoad();
  Frames(2);
  EXPECT_EQ(admob().interstitials[0]->shows, 1);
  admob().interstitials[0]->Raise(AdMobClient::AdEvent::Closed);
  Frames(1);
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + 1);
  EXPECT_EQ(data().ShowRewardAdsCount, 1);
  EXPECT_EQ(Count("save"), saves + 1);
  // The close destroyed it and started the next one, which a later request shows at once; that
  // request's callback hears its own close only, not the reports of the one loading after it.
  EXPECT_TRUE(admob().interstitials[0]->destroyed);
  ASSERT_EQ(admob().interstitials.size(), 2u);
  admob().interstitials[1]->FinishLoad();
  Frames(1);
  std::vector<bool> reports;
  AdMobManager::Instance()->ShowInterstitial([&](bool ok) { reports.push_back(ok); });
  EXPECT_EQ(admob().interstitials[1]->shows, 1);
  EXPECT_EQ(admob().interstitials.size(), 2u);
  admob().interstitials[1]->Raise(AdMobClient::AdEvent::Closed);
  Frames(1);
  ASSERT_EQ(admob().interstitials.size(), 3u);
  admob().interstitials[2]->FailLoad();
  Frames(1);
  EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(AdsTest, AnInterstitialThatFailsWithinItsWaitReportsFalseTwiceAndThePlayerIsToldOnce) {
  std::vector<bool> reports;
  AdMobManager::Instance()->ShowInterstitial([&](bool ok) { reports.push_back(ok); });
  Frames(1);
  ASSERT_EQ(admob().interstitials.size(), 1u);
  admob().interstitials[0]->FailLoad();
  Frames(1);
  EXPECT_EQ(reports, std::vector<bool>{false});
  Seconds(5.1);
  EXPECT_EQ(reports, (std::vector<bool>{false, false}));

  ads().ShowAds(AdsType::Panel, true);
  Frames(1);
  ASSERT_EQ(admob().interstitials.size(), 2u);
  admob().interstitials[1]->FailLoad();
  Seconds(5.1);
  EXPECT_EQ(Toasts("Interstitial Load Fail."), 1);
}

// The drawn path's interstitial, on whichever network the draw picks (GA AdMob, FA Audience
// Network): it loads and shows, the events that end a viewing count one watched ad (AdMob's
// close; Audience Network's impression, its clicks no more), and a failure tells the player
// nothing (the toast is the fixed path's).
struct InterstitialProbe : NamedCase {
  const char* entry;  // what the draw picks
  size_t (*count)(AdsTest&);
  size_t (*others)(AdsTest&);  // the other network's interstitials
  void (*load)(AdsTest&);      // the newest loads
  int (*shows)(AdsTest&);      // of the newest
  void (*watch)(AdsTest&);     // the newest is watched to its end
  void (*fail)(AdsTest&);      // the newest fails to load
};

class DrawnInterstitialTest : public AdsTest, public ::testing::WithParamInterface<InterstitialProbe> {};

TEST_P(DrawnInterstitialTest, ShowsCountsOneWatchedAdAndFailsSilently) {
  const InterstitialProbe& p = GetParam();
  DrawInterstitialsFrom(p.entry);
  const int views = data().TotalShowRewardAdsCount;
  ads().ShowAds(AdsType::Panel, true);
  Frames(1);
  ASSERT_EQ(p.count(*this), 1u);
  EXPECT_EQ(p.others(*this), 0u);
  p.load(*this);
  Frames(1);
  EXPECT_EQ(p.shows(*this), 1);
  p.watch(*this);
  Frames(1);
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + 1);

  ads().ShowAds(AdsType::Panel, true);
  Frames(1);
  p.fail(*this);
  Seconds(5.1);
  EXPECT_EQ(Alert(), "");
  EXPECT_EQ(Toasts("Interstitial Load Fail."), 0);
  EXPECT_EQ(p.others(*this), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, DrawnInterstitialTest,
    ::testing::Values(
        InterstitialProbe{
            "admob", "GA", [](AdsTest& t) { return t.admob().interstitials.size(); },
            [](AdsTest& t) { return t.audience().interstitials.size(); },
            [](AdsTest& t) { t.admob().interstitials.back()->FinishLoad(); },
            [](AdsTest& t) { return t.admob().interstitials.back()->shows.load(); },
            [](AdsTest& t) { t.admob().interstitials.back()->Raise(AdMobClient::AdEvent::Closed); },
            [](AdsTest& t) { t.admob().interstitials.back()->FailLoad(); }},
        InterstitialProbe{"audience", "FA", [](AdsTest& t) { return t.audience().interstitials.size(); },
                          [](AdsTest& t) { return t.admob().interstitials.size(); },
                          [](AdsTest& t) { t.audience().interstitials.back()->DidLoad(); },
                          [](AdsTest& t) { return t.audience().interstitials.back()->shows; },
                          [](AdsTest& t) {
                            auto& ad = *t.audience().interstitials.back();
                            ad.WillLogImpression();
                            ad.DidClick();
                            ad.DidClick();
                          },
                          [](AdsTest& t) { t.audience().interstitials.back()->DidFail(); }}),
    CaseName());

// An Audience Network interstitial that loaded after its wait gave up is kept, and the next
// request shows it in the request's own call, without asking for another.
TEST_F(AdsTest, AnAudienceInterstitialAlreadyLoadedIsShownAtOnce) {
  DrawInterstitialsFrom("FA");
  ads().ShowAds(AdsType::Panel, true);
  Frames(1);
  ASSERT_EQ(audience().interstitials.size(), 1u);
  Seconds(5.1);  // the wait gives up
  audience().interstitials[0]->DidLoad();
  Frames(1);
  EXPECT_EQ(audience().interstitials[0]->shows, 0);

  const int views = data().TotalShowRewardAdsCount;
  ads().ShowAds(AdsType::Panel, true);
  EXPECT_EQ(audience().interstitials[0]->shows, 1);
  Frames(2);
  EXPECT_EQ(audience().interstitials.size(), 1u) << "a new one was requested";
  audience().interstitials[0]->WillLogImpression();
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + 1);
}

// ---- rewarded videos ----

TEST_F(AdsTest, AdMobPlayWithoutAVideoReportsNinetyNineAtOnce) {
  std::vector<std::pair<int, std::string>> reports;
  AdMobManager::Instance()->PlayVideo(
      [&](int code, const std::string& text) { reports.emplace_back(code, text); });
  EXPECT_EQ(reports, (std::vector<std::pair<int, std::string>>{{99, ""}}));
}

TEST_F(AdsTest, AnAdMobVideoReloadsOnCloseBeforeItReportsFiveAndTheMediationCountsTheView) {
  ads().Initialize();
  AdMobManager& admobAdapter = *AdMobManager::Instance();
  admobAdapter.RequestRewardBasedVideo();
  EXPECT_EQ(admob().video.lastAdUnitId, ctx.settings.Get("ConstantsKeys.AdMob_RewardBasedVideoID"));
  admob().video.FinishLoad();
  Frames(1);
  data().CurrentAdsTearNumber = 1;
  ads().GetRewardVideoType();
  const int views = data().TotalShowRewardAdsCount;
  ads().ShowAds(AdsType::Video, true);
  EXPECT_TRUE(Covered());
  EXPECT_EQ(admob().video.shows, 1);
  admob().video.Raise(VideoEvent::Opening);
  admob().video.Reward("coins", 20);
  Frames(1);
  EXPECT_TRUE(LogHas(" User rewarded with :  coins / 20"));
  EXPECT_EQ(AdTrace("video", "admob", "rewarded"), 1);
  EXPECT_EQ(data().TotalShowRewardAdsCount, views);  // the view counts at the close
  admob().video.Raise(VideoEvent::Closed);
  Frames(1);
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + 1);
  EXPECT_FALSE(Covered());
  EXPECT_EQ(admob().video.loads, 2);

  // Played directly: the reload comes before the code 5, and the play's callback ends there.
  admob().video.FinishLoad();
  Frames(1);
  std::vector<std::pair<int, int>> reports;  // code, loads at the time
  admobAdapter.PlayVideo(
      [&](int code, const std::string&) { reports.emplace_back(code, admob().video.loads.load()); });
  admob().video.Raise(VideoEvent::Closed);
  Frames(1);
  admob().video.Raise(VideoEvent::Loaded);
  Frames(1);
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{5, 3}}));
}

struct VendorCase : NamedCase {
  std::vector<VideoEvent> events;
  const char* result;  // the log line of the result
  int views;
  const char* alert;
};

class VendorVideoTest : public AdsTest, public ::testing::WithParamInterface<VendorCase> {};

TEST_P(VendorVideoTest, TheVendorPathReportsItsShowResultToTheMediation) {
  const VendorCase& c = GetParam();
  VendorAdsManager& vendor = *VendorAdsManager::Instance();
  EXPECT_FALSE(vendor.IsVideoLoaded());
  vendor.Initialize();
  vendor.Initialize();
  EXPECT_EQ(LogCount("  -------- [ AdMobManager ] :: Initialize  "), 2);
  EXPECT_EQ(admob().interstitials.size(), 1u);
  EXPECT_EQ(admob().video.loads, 1);
  admob().video.FinishLoad();
  Frames(1);
  EXPECT_TRUE(vendor.IsVideoLoaded());

  data().CurrentAdsTearNumber = 1;
  ads().GetRewardVideoType();
  const int views = data().TotalShowRewardAdsCount;
  ads().ShowAds(AdsType::Video, true);
  ASSERT_EQ(admob().video.shows, 1);
  for (VideoEvent e : c.events) {
    admob().video.Raise(e);
    Frames(1);
    if (e != c.events.back()) {
      EXPECT_TRUE(Covered());  // up for the whole video
    }
  }
  EXPECT_FALSE(Covered());
  EXPECT_TRUE(LogHas(c.result));
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + c.views);
  EXPECT_EQ(Alert(), c.alert);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, VendorVideoTest,
    ::testing::Values(
        VendorCase{"finished",
                   {VideoEvent::Opening, VideoEvent::Started, VideoEvent::Rewarded, VideoEvent::Closed},
                   "Finished",
                   1,
                   ""},
        VendorCase{"skipped", {VideoEvent::Opening, VideoEvent::Closed}, "Skipped", 1, ""},
        VendorCase{"failed", {VideoEvent::FailedToLoad}, "Failed", 0, "Reward Video Loading Failed."}),
    CaseName());

TEST_F(AdsTest, AVideoRequestThatFindsNoNetworkLowersTheCover) {
  data().CurrentAdsTearNumber = 1;
  ads().GetRewardVideoType();
  ads().ShowAds(AdsType::Video, true);
  EXPECT_FALSE(Covered());
  EXPECT_EQ(Alert(), "Reward Video Loading Failed.");
  EXPECT_TRUE(TraceHas("\"event\":\"cover\",\"on\":true"));
}

// ---- AdColony ----

TEST_F(AdsTest, AdColonyConfiguresAgainAfterAGrowingPauseUntilAZoneIsConfigured) {
  AdColonyManager& colony = AdColonyManager::Instance();
  colony.RequestAd([](bool) {});
  EXPECT_TRUE(adcolony().requests.empty());  // not configured: refused at once
  colony.Initialize();
  colony.Initialize();
  ASSERT_EQ(adcolony().configurations.size(), 1u);
  EXPECT_EQ(adcolony().configurations[0].appId, ctx.settings.Get("ConstantsKeys.AdColony_AppID"));
  EXPECT_EQ(adcolony().configurations[0].zoneIds,
            std::vector<std::string>{ctx.settings.Get("ConstantsKeys.AdColony_CurrencyZoneID")});
  EXPECT_EQ(adcolony().configurations[0].options.userId, "foo");
  // Each empty answer is followed by a new configuration after 1 s, then 2 s, then 4 s.
  for (double pause : {1.0, 2.0, 4.0}) {
    const size_t before = adcolony().configurations.size();
    adcolony().CompleteConfiguration({});
    Seconds(pause - 0.1);
    EXPECT_EQ(adcolony().configurations.size(), before) << pause;
    Seconds(0.2);
    EXPECT_EQ(adcolony().configurations.size(), before + 1) << pause;
  }
  EXPECT_FALSE(colony.IsVideoAdsLoaded());
  adcolony().CompleteConfiguration({"zone"});
  EXPECT_TRUE(colony.IsVideoAdsLoaded());
  Seconds(70);
  EXPECT_EQ(adcolony().configurations.size(), 4u);
}

struct ColonyCase : NamedCase {
  void (*service)(rebound::AdColonyDouble&);  // the service's answers once the request is made
  int views;
  const char* alert;
  bool covered;
};

class AdColonyVideoTest : public AdsTest, public ::testing::WithParamInterface<ColonyCase> {};

TEST_P(AdColonyVideoTest, TheVideoRouteEndsAsTheServiceReports) {
  const ColonyCase& c = GetParam();
  AdColonyManager::Instance().Initialize();
  adcolony().CompleteConfiguration({"zone"});
  data().CurrentAdsTearNumber = 1;
  ads().GetRewardVideoType();
  const int views = data().TotalShowRewardAdsCount;
  ads().ShowAds(AdsType::Video, true);
  ASSERT_EQ(adcolony().requests.size(), 1u);
  EXPECT_TRUE(adcolony().requests[0].options.showPrePopup);
  EXPECT_TRUE(adcolony().requests[0].options.showPostPopup);
  c.service(adcolony());
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + c.views);
  EXPECT_EQ(Alert(), c.alert);
  EXPECT_EQ(Covered(), c.covered);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, AdColonyVideoTest,
    ::testing::Values(ColonyCase{"closed",
                                 [](rebound::AdColonyDouble& s) {
                                   const auto ad = s.SucceedRequest();
                                   s.Opened(ad);
                                   s.Closed(ad);
                                   s.Closed(ad);  // a second close reaches no callback
                                 },
                                 1, "", false},
                      ColonyCase{"openedOnly",
                                 [](rebound::AdColonyDouble& s) {
                                   const auto ad = s.SucceedRequest();
                                   ASSERT_EQ(s.shown.size(), 1u);
                                   s.Opened(ad);
                                   s.Expiring(ad);
                                 },
                                 0, "", false},
                      ColonyCase{"requestFailed",
                                 [](rebound::AdColonyDouble& s) {
                                   s.FailRequest();
                                   s.SucceedRequest();  // too late: the request has had its answer
                                   EXPECT_TRUE(s.shown.empty());
                                 },
                                 0, "Reward Video Loading Failed.", false},
                      ColonyCase{"noAnswerYet", [](rebound::AdColonyDouble&) {}, 0, "", true}),
    CaseName());

TEST_F(AdsTest, AdColonyPlayAfterTheAdExpiredReportsNinetyNine) {
  AdColonyManager& colony = AdColonyManager::Instance();
  colony.Initialize();
  adcolony().CompleteConfiguration({"zone"});
  std::vector<bool> answers;
  colony.RequestAd([&](bool ok) { answers.push_back(ok); });
  const auto ad = adcolony().SucceedRequest();
  adcolony().SucceedRequest();  // once answered, the request hears no more
  EXPECT_EQ(answers, std::vector<bool>{true});
  adcolony().Expiring(ad);
  std::vector<int> codes;
  colony.PlayVideo([&](int code) { codes.push_back(code); });
  EXPECT_EQ(codes, std::vector<int>{99});
  EXPECT_TRUE(adcolony().shown.empty());
}

}  // namespace
}  // namespace game::testing
