// The one seeded random source. Same seed, same sequence, on every platform: it uses the
// standard's fully specified mt19937 and our own range mapping (std distributions differ
// between library implementations).
#pragma once
#include <cstdint>
#include <random>

namespace rebound {

class Random {
 public:
  explicit Random(uint32_t seed = 1) : engine_(seed), seed_(seed) {}
  void Seed(uint32_t seed) {
    engine_.seed(seed);
    seed_ = seed;
  }
  uint32_t seed() const { return seed_; }

  // Integer in [a, b): b is excluded; a when b <= a.
  int Range(int a, int b);
  // Float in [a, b]: both ends included.
  float Range(float a, float b);

 private:
  std::mt19937 engine_;
  uint32_t seed_;
};

}  // namespace rebound
