// AdMob raises its events on a thread of its own. Here the double raises them from its thread
// while the game keeps stepping frames, and every effect (the banner's loaded state, the view
// counted by the mediation, the lowered cover, the save) must still happen on the main thread.
// Run under ThreadSanitizer (label tsan), a handler that touched game state from the client's
// thread is a reported race. Events that arrive after their adapter is gone must do nothing.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/VendorAdsManager.h"
#include "tests/game/ads/GameAdsFixture.h"

namespace game::testing {
namespace {

using AdsType = TotalAdsManager::AdsType;
using VideoEvent = rebound::AdMobClient::VideoEvent;

class AdHandOverTest : public AdsTest {
 public:
  // Steps frames while the double's thread raises what it was handed, then one more frame for
  // what it posted last. Bounded: a thread that never finishes fails the test instead of hanging.
  void FramesUntilRaised() {
    ASSERT_TRUE(FramesUntil([&] { return admob().Idle(); }, 100000));
    Frames(1);
  }
};

TEST_F(AdHandOverTest, EventsRaisedOnTheClientsThreadTakeEffectOnTheMainThread) {
  const auto banner = admob().banners[0];
  admob().RaiseOnOwnThread([banner] { banner->FinishLoad(); });
  FramesUntilRaised();
  EXPECT_EQ(admob().banners[0]->shows, 1);

  VendorAdsManager::Instance()->Initialize();
  rebound::AdMobDouble::Video& video = admob().video;
  admob().RaiseOnOwnThread([&video] { video.FinishLoad(); });
  FramesUntilRaised();
  data().CurrentAdsTearNumber = 1;
  ads().GetRewardVideoType();
  const int views = data().TotalShowRewardAdsCount, saves = Count("save");
  ads().ShowAds(AdsType::Video, true);
  ASSERT_EQ(admob().video.shows, 1);
  ASSERT_TRUE(Covered());
  admob().RaiseOnOwnThread([&video] {
    video.Raise(VideoEvent::Opening);
    video.Reward("coins", 20);
    video.Raise(VideoEvent::Closed);
  });
  FramesUntilRaised();
  EXPECT_EQ(data().TotalShowRewardAdsCount, views + 1);
  EXPECT_EQ(Count("save"), saves + 1);
  EXPECT_FALSE(Covered());
  EXPECT_TRUE(LogHas("Finished"));
}

TEST_F(AdHandOverTest, AnEventForAnAdapterThatIsGoneIsDropped) {
  const auto banner = admob().banners[0];
  ctx.world.Destroy(AdMobManager::Instance()->gameObject());
  Frames(1);
  admob().RaiseOnOwnThread([banner] { banner->FinishLoad(); });
  FramesUntilRaised();
  EXPECT_EQ(banner->shows, 0);
  // One more on its way as the context ends: posted to a queue that never runs again.
  admob().RaiseOnOwnThread([banner] { banner->FinishLoad(); });
}

}  // namespace
}  // namespace game::testing
