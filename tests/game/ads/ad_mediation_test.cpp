// The ad mediation: the title screen's one banner request, the percentage lists built from the
// remote tables, the weighted draw, the tier's choice of video or interstitial, the video routes'
// endings, and the data store's pacing checks. The networks are the test doubles.
#include <gtest/gtest.h>

#include "game/ads/AdColonyManager.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/FAManager.h"
#include "game/ads/VendorAdsManager.h"
#include "tests/game/ads/GameAdsFixture.h"

namespace game::testing {
namespace {

using AdsType = TotalAdsManager::AdsType;
using Banner = DataManager::BannerAdsData;

TEST_F(AdsTest, TheFirstTitleScreenRequestsTheAdMobBannerOnceAndShowsItWhenItLoads) {
  ASSERT_EQ(admob().banners.size(), 1u);
  EXPECT_EQ(AdTrace("banner", "admob", "requested"), 1);
  EXPECT_EQ(admob().banners[0]->adUnitId, ctx.settings.Get("ConstantsKeys.AdMob_BannerID"));
  EXPECT_EQ(admob().banners[0]->loads, 1);
  admob().banners[0]->FinishLoad();
  Frames(2);
  EXPECT_EQ(admob().banners[0]->shows, 1);
  EXPECT_EQ(AdTrace("banner", "admob", "shown"), 1);

  // A run and back to the title screen: the banner stays, nothing more is requested.
  Click("button_start");
  gm().GameOver();
  Frames(1);
  Click("button_goMain");
  ASSERT_EQ(ModeEntries("Main"), 2);
  EXPECT_EQ(admob().banners.size(), 1u);
  EXPECT_EQ(AdTrace("banner", "admob", "requested"), 1);
  EXPECT_FALSE(admob().banners[0]->destroyed);
  // No ad id reaches the trace.
  EXPECT_FALSE(TraceHas(ctx.settings.Get("ConstantsKeys.AdMob_BannerID")));
}

// ---- building the lists ----

struct PercentCase : NamedCase {
  int tier;
  std::vector<Banner> records;
  std::vector<int> expected;  // empty: nothing built, the banner stays on AdMob
};

class PercentListTest : public AdsTest, public ::testing::WithParamInterface<PercentCase> {};

TEST_P(PercentListTest, BringsTheSharesToAHundredOrLeavesTheFixedPath) {
  const PercentCase& c = GetParam();
  Configure(c.tier, &DataManager::BannerAdsDataList, c.records);
  ads().SetAdsModule();
  EXPECT_EQ(ads()._isBannerPerSettingComplete, !c.expected.empty());
  EXPECT_EQ(ads()._bannerPercentList, c.expected);
  // Built once more, the list is the same, not doubled.
  ads().SetAdsModule();
  EXPECT_EQ(ads()._bannerPercentList, c.expected);
  if (c.expected.empty()) {
    ads().ShowAds(AdsType::Banner, false);
    ads().ShowAds(AdsType::Banner, true);
    EXPECT_EQ(admob().banners.size(), 2u);
    EXPECT_TRUE(audience().adViews.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mediation, PercentListTest,
    ::testing::Values(PercentCase{"over", 1, {{"GA", 60}, {"FA", 60}}, {50, 50}},
                      PercentCase{"oneNetwork", 1, {{"GA", 30}}, {100, 0}},
                      PercentCase{"remainderDropped", 2, {{"FA", 57}, {"GA", 40}}, {41, 58}},
                      PercentCase{"exact", 0, {{"GA", 70}, {"FA", 30}, {"GA", 5}}, {70, 30}},
                      PercentCase{"unknownKeys", 1, {{"ga", 50}, {"XX", 50}}, {}},
                      PercentCase{"outOfRangeKeptWithin", 1, {{"GA", 500}, {"FA", -20}}, {100, 0}},
                      PercentCase{"tierOutsideTheTable", 5, {{"GA", 50}, {"FA", 50}}, {}}),
    CaseName());

// ---- the weighted draw ----

struct DrawCase : NamedCase {
  std::vector<Banner> records;
  bool (*admobFor)(int a);  // whether the draw value a gives AdMob (else Audience Network)
};

class BannerDrawTest : public AdsTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(BannerDrawTest, EachDrawValueSelectsItsNetworkAndTheHideFollowsIt) {
  const DrawCase& c = GetParam();
  ads().ShowAds(AdsType::Banner, false);  // the title screen's banner
  Configure(1, &DataManager::BannerAdsDataList, c.records);
  ads().SetAdsModule();
  ASSERT_TRUE(ads()._isBannerPerSettingComplete);
  for (int a = 1; a <= 100; ++a) {
    SCOPED_TRACE("a = " + std::to_string(a));
    const size_t admobBefore = admob().banners.size(), audienceBefore = audience().adViews.size();
    NextDrawIs(a);
    ads().ShowAds(AdsType::Banner, true);
    const bool toAdMob = c.admobFor(a);
    ASSERT_EQ(admob().banners.size(), admobBefore + (toAdMob ? 1 : 0));
    ASSERT_EQ(audience().adViews.size(), audienceBefore + (toAdMob ? 0 : 1));
    ads().ShowAds(AdsType::Banner, false);
    if (toAdMob)
      ASSERT_TRUE(admob().banners.back()->destroyed);
    else
      ASSERT_TRUE(audience().adViews.back()->disposed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mediation, BannerDrawTest,
    ::testing::Values(DrawCase{"half", {{"GA", 50}, {"FA", 50}}, [](int a) { return a >= 50; }},
                      DrawCase{"admobOnly", {{"GA", 100}}, [](int) { return true; }},
                      DrawCase{"audienceOnly", {{"FA", 80}}, [](int) { return false; }}),
    CaseName());

// A draw whose networks all decline (the video list is built and AdMob has no video) gives up
// after 10 s of accumulated frame time or 600 attempts, whichever comes first: a frame time of 0
// cannot keep it going, and a long frame ends it after the attempts that fill 10 s.
struct DrawBoundCase : NamedCase {
  float timeScale;  // of the 60 fps clock's frame
  float frameTime;
  int attempts;
};

class DrawBoundTest : public AdsTest, public ::testing::WithParamInterface<DrawBoundCase> {};

TEST_P(DrawBoundTest, ADrawWhoseNetworksDeclineEndsByFrameTimeOrAttempts) {
  const DrawBoundCase& c = GetParam();
  Configure(1, &DataManager::VideoAdsDataList, {{"GA", 100}});
  ads().SetVideoPercent();
  ads().GetRewardVideoType();
  ctx.time.timeScale = c.timeScale;
  Frames(1);
  ASSERT_FLOAT_EQ(ctx.time.deltaTime, c.frameTime);
  ads().ShowAds(AdsType::Video, true);
  EXPECT_EQ(LogCount("Video Setting - [0] : "), c.attempts);
  EXPECT_EQ(Alert(), "Reward Video Loading Failed.");
  EXPECT_FALSE(Covered());
}

INSTANTIATE_TEST_SUITE_P(
    Mediation, DrawBoundTest,
    ::testing::Values(DrawBoundCase{"zero", 0, 0, TotalAdsManager::kMaxDrawAttempts},
                      DrawBoundCase{"aFrameAt60fps", 1, 1 / 60.0f, TotalAdsManager::kMaxDrawAttempts},
                      DrawBoundCase{"thirtyMilliseconds", 1.8f, 0.03f, 334},
                      DrawBoundCase{"threeTenths", 18, 0.3f, 34}, DrawBoundCase{"threeSeconds", 180, 3, 4},
                      DrawBoundCase{"fifteenSeconds", 900, 15, 1}),
    CaseName());

// With both networks holding a video, the drawn entry decides: GA plays AdMob's, FA AdColony's.
struct DrawnVideoCase : NamedCase {
  std::vector<DataManager::VideoAdsData> records;
  bool admobPlays;
};

class DrawnVideoTest : public AdsTest, public ::testing::WithParamInterface<DrawnVideoCase> {};

TEST_P(DrawnVideoTest, TheDrawnEntryPlaysItsOwnNetworksVideo) {
  const DrawnVideoCase& c = GetParam();
  AdMobManager::Instance()->RequestRewardBasedVideo();
  admob().video.FinishLoad();
  AdColonyManager::Instance().Initialize();
  adcolony().CompleteConfiguration({"zone"});
  Frames(1);
  Configure(1, &DataManager::VideoAdsDataList, c.records);
  ads().SetVideoPercent();
  ads().GetRewardVideoType();
  ads().ShowAds(AdsType::Video, true);
  EXPECT_EQ(admob().video.shows, c.admobPlays ? 1 : 0);
  EXPECT_EQ(adcolony().requests.size(), c.admobPlays ? 0u : 1u);
  EXPECT_TRUE(Covered());
}

INSTANTIATE_TEST_SUITE_P(Mediation, DrawnVideoTest,
                         ::testing::Values(DrawnVideoCase{"gaIsAdMob", {{"GA", 100}}, true},
                                           DrawnVideoCase{"faIsAdColony", {{"FA", 100}}, false}),
                         CaseName());

// Before the video list is built, a video request takes the first network holding a video, in the
// order vendor, AdColony, AdMob.
struct FixedVideoCase : NamedCase {
  bool vendor, adColony, admob;  // which hold a video
  const char* plays;             // "vendor", "adColony" or "admob"
};

class FixedVideoOrderTest : public AdsTest, public ::testing::WithParamInterface<FixedVideoCase> {};

TEST_P(FixedVideoOrderTest, TheFirstNetworkHoldingAVideoPlays) {
  const FixedVideoCase& c = GetParam();
  if (c.vendor) VendorAdsManager::Instance()->Initialize();  // it loads the shared video
  if (c.admob) {
    AdMobManager::Instance()->Initialize();
    AdMobManager::Instance()->RequestRewardBasedVideo();
  }
  if (c.vendor || c.admob) admob().video.FinishLoad();
  if (c.adColony) {
    AdColonyManager::Instance().Initialize();
    adcolony().CompleteConfiguration({"zone"});
  }
  Frames(1);
  data().CurrentAdsTearNumber = 1;
  ads().GetRewardVideoType();
  ads().ShowAds(AdsType::Video, true);
  const std::string plays = c.plays;
  EXPECT_EQ(AdTrace("video", "vendor", "shown"), plays == "vendor" ? 1 : 0);
  EXPECT_EQ(AdTrace("video", "admob", "shown"), plays == "admob" ? 1 : 0);
  EXPECT_EQ(adcolony().requests.size(), plays == "adColony" ? 1u : 0u);
  EXPECT_TRUE(Covered());
}

INSTANTIATE_TEST_SUITE_P(Mediation, FixedVideoOrderTest,
                         ::testing::Values(FixedVideoCase{"all", true, true, true, "vendor"},
                                           FixedVideoCase{"vendorAndAdColony", true, true, false, "vendor"},
                                           FixedVideoCase{"adColonyAndAdMob", false, true, true, "adColony"},
                                           FixedVideoCase{"adMobOnly", false, false, true, "admob"}),
                         CaseName());

// ---- video or interstitial ----

// Tier 2 shows a video when the draw in 1..100 is at most the player's video share, else an
// interstitial: a share of k means the draws 1..k, so k itself is a video and k + 1 is not. Those
// edges are forced draws; the other cases take twenty seeded ones.
struct TierCase : NamedCase {
  int tier;
  int videoPercent;
  AdsType expected;
  int draw = 0;  // the draw forced (0: twenty of the seed's)
};

class RewardVideoTypeTest : public AdsTest, public ::testing::WithParamInterface<TierCase> {};

TEST_P(RewardVideoTypeTest, TheTierDecidesWhatAVideoRequestShows) {
  const TierCase& c = GetParam();
  // Before the type is decided a video request does nothing.
  ads().ShowAds(AdsType::Video, true);
  EXPECT_FALSE(Covered());
  EXPECT_TRUE(admob().interstitials.empty());

  data().CurrentAdsTearNumber = c.tier;
  data().AdsVideoPercent = c.videoPercent;
  for (int i = 0; i < (c.draw ? 1 : 20); ++i) {
    if (c.draw) NextDrawIs(c.draw);
    ASSERT_EQ(ads().GetRewardVideoType(), c.expected);
  }
  ads().ShowAds(AdsType::Video, true);
  if (c.expected == AdsType::Video) {
    EXPECT_TRUE(admob().interstitials.empty());
    EXPECT_EQ(Alert(), "Reward Video Loading Failed.");  // no network has a video
  } else {
    Frames(1);  // the interstitial wait destroys what there was, and requests a new one a frame later
    EXPECT_EQ(admob().interstitials.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Mediation, RewardVideoTypeTest,
                         ::testing::Values(TierCase{"tier0", 0, 100, AdsType::Panel},
                                           TierCase{"tier1", 1, 0, AdsType::Video},
                                           TierCase{"tier2AllVideo", 2, 100, AdsType::Video},
                                           TierCase{"tier2NoVideo", 2, 0, AdsType::Panel},
                                           TierCase{"otherTier", 5, 0, AdsType::Video},
                                           TierCase{"tier2NoneAtOne", 2, 0, AdsType::Panel, 1},
                                           TierCase{"tier2OneAtOne", 2, 1, AdsType::Video, 1},
                                           TierCase{"tier2OneAtTwo", 2, 1, AdsType::Panel, 2},
                                           TierCase{"tier2HalfAtHalf", 2, 50, AdsType::Video, 50},
                                           TierCase{"tier2HalfJustAbove", 2, 50, AdsType::Panel, 51},
                                           TierCase{"tier2AlmostAllAtTheTop", 2, 99, AdsType::Panel, 100},
                                           TierCase{"tier2AllAtTheTop", 2, 100, AdsType::Video, 100}),
                         CaseName());

// ---- pacing ----

struct PacingCase : NamedCase {
  int runs;
  double seconds;
  bool interstitial;
  bool video;
};

class PacingTest : public AdsTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(PacingTest, ChecksPassOnRunsOrTimeForInterstitialsAndOnBothForVideos) {
  const PacingCase& c = GetParam();
  for (int i = 0; i < c.runs; ++i) {
    Click(i == 0 ? "button_start" : "button_retry");
    ASSERT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay);
    gm().GameOver();
    Frames(1);
  }
  ctx.time.timeScale = 10;  // ten seconds of play a clock second: nothing moves outside a run
  Seconds(c.seconds / 10);
  EXPECT_EQ(data().CheckShowAdsInterstitialActivity(), c.interstitial);
  EXPECT_EQ(data().CheckShowAdsVidoeActivity(), c.video);
  // A check that passed starts counting again.
  EXPECT_FALSE(data().CheckShowAdsInterstitialActivity());
  EXPECT_FALSE(data().CheckShowAdsVidoeActivity());
}

INSTANTIATE_TEST_SUITE_P(Mediation, PacingTest,
                         ::testing::Values(PacingCase{"sevenRuns", 7, 0, true, false},
                                           PacingCase{"sixRuns", 6, 290, false, false},
                                           PacingCase{"fiveMinutes", 0, 300, true, false},
                                           PacingCase{"twentyRunsOnly", 20, 0, true, false},
                                           PacingCase{"tenMinutesOnly", 0, 600, true, false},
                                           PacingCase{"nineteenRunsTenMinutes", 19, 600, true, false},
                                           PacingCase{"twentyRunsTenMinutes", 20, 600, true, true}),
                         CaseName());

}  // namespace
}  // namespace game::testing
