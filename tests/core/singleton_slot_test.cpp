// The context's singleton slots, asked for from many threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Context.h"

namespace rebound {
namespace {

// Each N makes a type of its own, which gives the test as many distinct slot keys as it wants.
template <int N>
struct SlotTag {};

template <int... N>
std::vector<std::type_index> SlotTypes(std::integer_sequence<int, N...>) {
  // The pack expands to one type_index for each N, in order.
  return {std::type_index(typeid(SlotTag<N>))...};
}

TEST(SingletonSlotTest, SlotsAreMadeSafelyFromManyThreadsAtOnceAndStayPut) {
  Context ctx;
  const std::vector<std::type_index> types = SlotTypes(std::make_integer_sequence<int, 256>());
  // Sized before the threads start and never resized, so each thread can append to its own inner
  // list without a lock.
  std::vector<std::vector<SingletonSlot*>> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      // Each thread starts 31 types further on, thread 7 at 217 of 256, so first requests for
      // different slots overlap.
      for (size_t i = 0; i < types.size(); ++i)
        seen[t].push_back(&ctx.Singleton(types[(i + t * 31) % types.size()]));
    });
  for (std::thread& th : threads) th.join();
  for (size_t t = 0; t < seen.size(); ++t)
    for (size_t i = 0; i < types.size(); ++i)
      EXPECT_EQ(seen[t][i], &ctx.Singleton(types[(i + t * 31) % types.size()]));
}

}  // namespace
}  // namespace rebound
