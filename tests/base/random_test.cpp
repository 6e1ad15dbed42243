// The random source: its ranges and its sequence for a seed.
#include "engine/base/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace rebound {
namespace {

TEST(RandomTest, IntegerRangeExcludesTheTopAndFloatRangeIncludesBothEnds) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 6));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(r.Range(3, 3), 3);
  for (int i = 0; i < 2000; ++i) {
    const float f = r.Range(2.0f, 4.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 4.0f);
  }
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(-1000, 1000), b.Range(-1000, 1000));
}

}  // namespace
}  // namespace rebound
