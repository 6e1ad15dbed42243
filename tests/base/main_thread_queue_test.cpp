// The main-thread queue through the frame loop: work posted from other threads, and held tickets
// in lockstep.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "support/Session.h"

namespace rebound {
namespace {

using MainThreadQueueTest = testing::EngineTest;

TEST_F(MainThreadQueueTest, WorkPostedFromOtherThreadsRunsInTheFrameInOrderAndRepostsWaitAFrame) {
  std::vector<int> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, &seen, t] {
      for (int i = 0; i < 100; ++i) ctx.mainThread.Post([&seen, t, i] { seen.push_back(t * 1000 + i); });
    });
  for (std::thread& th : threads) th.join();
  EXPECT_TRUE(seen.empty()) << "nothing runs on the posting threads";
  ctx.mainThread.Post([&] {
    ctx.mainThread.Post([&] { seen.push_back(-2); });
    throw std::runtime_error("posted work failed");
  });
  engine.Frame();
  ASSERT_EQ(seen.size(), 400u) << "work posted while the queue runs waits for the next frame";
  for (int t = 0; t < 4; ++t) {  // each thread's items keep their order
    std::vector<int> mine;
    for (int v : seen)
      if (v / 1000 == t) mine.push_back(v % 1000);
    EXPECT_EQ(mine.size(), 100u);
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 1u) << "an exception ends that item only";
  engine.Frame();
  EXPECT_EQ(seen.back(), -2);
}

// Lockstep: results filled on other threads, whenever they come, land at the frame their game
// time makes due, in due then taken order; a frame waits for a due ticket still unfilled.
TEST_F(MainThreadQueueTest, HeldTicketsLandAtTheirDueFrameWhenTheirThreadsFillThem) {
  ctx.mainThread.SetLockstep(true, 0.05);  // 3 frames at 60 fps
  std::vector<std::pair<std::string, uint64_t>> landed;
  const auto work = [&](std::string name) {
    return [this, &landed, name] { landed.emplace_back(name, ctx.time.frameCount); };
  };
  MainThreadQueue::Ticket slow = ctx.mainThread.Hold();   // due at frame 3, filled late
  MainThreadQueue::Ticket later = ctx.mainThread.Hold();  // filled at once, moved to 0.1 s
  engine.Frame();
  MainThreadQueue::Ticket dropped = ctx.mainThread.Hold();  // due at frame 4, never filled
  MainThreadQueue::Ticket second = ctx.mainThread.Hold();   // due at frame 4, after the dropped one
  std::thread filler([&, slow = std::move(slow), later = std::move(later), dropped = std::move(dropped),
                      second = std::move(second)]() mutable {
    later.Fill(work("later"), 0.1);
    second.Fill(work("second"));
    MainThreadQueue::Ticket gone = std::move(dropped);  // ends unfilled with this scope
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    slow.Fill(work("slow"));
  });
  engine.Frame();
  EXPECT_TRUE(landed.empty()) << "nothing lands before it is due";
  for (int i = 0; i < 4; ++i) engine.Frame();
  filler.join();
  EXPECT_EQ(landed,
            (std::vector<std::pair<std::string, uint64_t>>{{"slow", 3}, {"second", 4}, {"later", 6}}));

  // With no latency a ticket is due at the next frame; one taken by released work waits a frame.
  ctx.mainThread.SetLockstep(true, 0);
  landed.clear();
  MainThreadQueue::Ticket outer = ctx.mainThread.Hold();
  outer.Fill([&] {
    landed.emplace_back("outer", ctx.time.frameCount);
    ctx.mainThread.Hold().Fill(work("inner"));
  });
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(landed, (std::vector<std::pair<std::string, uint64_t>>{{"outer", 7}, {"inner", 8}}));
}

}  // namespace
}  // namespace rebound
