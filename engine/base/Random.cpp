#include "engine/base/Random.h"

namespace rebound {

int Random::Range(int a, int b) {
  if (b <= a) return a;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Rejection sampling keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do r = engine_();
  while (r >= limit);
  return static_cast<int>(a + static_cast<int64_t>(r % span));
}

float Random::Range(float a, float b) {
  const double u = static_cast<double>(engine_()) / 4294967295.0;  // [0, 1], both ends reachable
  return static_cast<float>(a + (static_cast<double>(b) - a) * u);
}

}  // namespace rebound
