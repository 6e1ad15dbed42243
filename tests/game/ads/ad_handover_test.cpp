// AdMob raises its events on a thread of its own. Here the double raises them from its thread
// while the game keeps stepping frames, and every effect (the banner's loaded state, the view
// counted by the mediation, the lowered cover, the save) must still happen on the main thread.
// Run under ThreadSanitizer (label tsan), a handler that touched game state from the client's
// thread is a reported race. Events that arrive after their adapter is gone must do nothing.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "game/ads/AdMobManager.h"
#include "game/ads/VendorAdsManager.h"
#include "tests/game/ads/GameAdsFixture.h"

namespace game::testing {
namespace {

using AdsType = TotalAdsManager::AdsType;
using VideoEvent = rebound::AdMobClient::VideoEvent;

// The double's thread runs in real time while the frames go on; game time is held still
// meanwhile, so however late the thread is scheduled (a loaded machine, a fast release build)
// no wait of the game's (a banner's 30 s) runs out before the events arrive.
class AdHandOverTest : public AdsTest {
 public:
  // Steps frames until the double's thread has raised all it was handed and `effect` holds.
  // Bounded in real time: a thread that never finishes, or an effect that never comes, fails.
  void FramesUntilTakenEffect(const std::function<bool()>& effect) {
    const float scale = ctx.time.timeScale;
    ctx.time.timeScale = 0;
    const bool done = WaitFor([&] { return admob().Idle() && effect(); });
    ctx.time.timeScale = scale;
    ASSERT_TRUE(done) << (admob().Idle() ? "the effect never came" : "the double's thread never finished");
  }
  // For an event that must have no effect: until the thread has raised it, then one frame to run
  // what it posted.
  void FramesUntilRaised() {
    FramesUntilTakenEffect([] { return true; });
    Frames(1);
  }
};

TEST_F(AdHandOverTest, EventsRaisedOnTheClientsThreadTakeEffectOnTheMainThread) {
  const auto banner = admob().banners[0];
  admob().RaiseOnOwnThread([banner] { banner->FinishLoad(); });
  FramesUntilTakenEffect([&] { return banner->shows == 1; });
  EXPECT_EQ(AdTrace("banner", "admob", "shown"), 1);

  VendorAdsManager::Instance()->Initialize();
  rebound::AdMobDouble::Video& video = admob().video;
  admob().RaiseOnOwnThread([&video] { video.FinishLoad(); });
  FramesUntilTakenEffect([&] { return AdTrace("video", "vendor", "loaded") == 1; });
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
  FramesUntilTakenEffect([&] { return data().TotalShowRewardAdsCount == views + 1; });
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
