// Our own Sin, Cos, Asin and Atan2 (engine/base/Math.h): C's special cases, the nearest float to the
// true value, and the same bits on every CPU; and our code's arithmetic without fused
// multiply-adds.
#include "engine/base/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/base/product_plus.h"

namespace rebound {
namespace {

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float FromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Special {
  const char* name;
  std::function<float()> ours, c;
};

// Zeros keep their sign, infinities and NaN give C's answers: the C library is right on each of
// these, so it is the reference.
TEST(MathTest, SpecialCasesAreCs) {
  const std::vector<Special> cases = {
      {"Sin(+0)", [] { return Sin(0.0f); }, [] { return std::sin(0.0f); }},
      {"Sin(-0)", [] { return Sin(-0.0f); }, [] { return std::sin(-0.0f); }},
      {"Sin(inf)", [] { return Sin(kInf); }, [] { return std::sin(kInf); }},
      {"Sin(NaN)", [] { return Sin(kNaN); }, [] { return std::sin(kNaN); }},
      {"Cos(-0)", [] { return Cos(-0.0f); }, [] { return std::cos(-0.0f); }},
      {"Cos(-inf)", [] { return Cos(-kInf); }, [] { return std::cos(-kInf); }},
      {"Asin(-0)", [] { return Asin(-0.0f); }, [] { return std::asin(-0.0f); }},
      {"Asin(1)", [] { return Asin(1.0f); }, [] { return std::asin(1.0f); }},
      {"Asin(-1)", [] { return Asin(-1.0f); }, [] { return std::asin(-1.0f); }},
      {"Asin(above 1)", [] { return Asin(1.0000001f); }, [] { return std::asin(1.0000001f); }},
      {"Asin(NaN)", [] { return Asin(kNaN); }, [] { return std::asin(kNaN); }},
      {"Atan2(+0, +0)", [] { return Atan2(0.0f, 0.0f); }, [] { return std::atan2(0.0f, 0.0f); }},
      {"Atan2(-0, +0)", [] { return Atan2(-0.0f, 0.0f); }, [] { return std::atan2(-0.0f, 0.0f); }},
      {"Atan2(+0, -0)", [] { return Atan2(0.0f, -0.0f); }, [] { return std::atan2(0.0f, -0.0f); }},
      {"Atan2(-0, -1)", [] { return Atan2(-0.0f, -1.0f); }, [] { return std::atan2(-0.0f, -1.0f); }},
      {"Atan2(1, -0)", [] { return Atan2(1.0f, -0.0f); }, [] { return std::atan2(1.0f, -0.0f); }},
      {"Atan2(-1, +0)", [] { return Atan2(-1.0f, 0.0f); }, [] { return std::atan2(-1.0f, 0.0f); }},
      {"Atan2(inf, inf)", [] { return Atan2(kInf, kInf); }, [] { return std::atan2(kInf, kInf); }},
      {"Atan2(-inf, -inf)", [] { return Atan2(-kInf, -kInf); }, [] { return std::atan2(-kInf, -kInf); }},
      {"Atan2(inf, 1)", [] { return Atan2(kInf, 1.0f); }, [] { return std::atan2(kInf, 1.0f); }},
      {"Atan2(-1, inf)", [] { return Atan2(-1.0f, kInf); }, [] { return std::atan2(-1.0f, kInf); }},
      {"Atan2(1, -inf)", [] { return Atan2(1.0f, -kInf); }, [] { return std::atan2(1.0f, -kInf); }},
      {"Atan2(NaN, 1)", [] { return Atan2(kNaN, 1.0f); }, [] { return std::atan2(kNaN, 1.0f); }},
      {"Atan2(1, NaN)", [] { return Atan2(1.0f, kNaN); }, [] { return std::atan2(1.0f, kNaN); }},
  };
  for (const Special& s : cases) {
    const float ours = s.ours(), c = s.c();
    if (std::isnan(c))
      EXPECT_TRUE(std::isnan(ours)) << s.name << " gave " << ours;
    else
      EXPECT_EQ(Bits(ours), Bits(c)) << s.name << " gave " << ours << ", C gives " << c;
  }
}

// The inputs each function is checked on: spread over the bit patterns of its domain (so over
// every exponent), both signs, 40,000 of them, the same on every machine.
std::vector<float> Inputs(uint32_t top) {
  std::vector<float> xs;
  for (uint32_t i = 0; i < 20000; ++i) {
    const float x = FromBits(static_cast<uint32_t>(uint64_t{top} * i / 20000));
    xs.push_back(x);
    xs.push_back(-x);
  }
  return xs;
}

// Atan2's pairs: both arguments from a fixed sequence over [-2^10, 2^10].
std::vector<std::pair<float, float>> Pairs() {
  std::vector<std::pair<float, float>> ps;
  uint64_t state = 12345;
  auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const float f = FromBits(static_cast<uint32_t>(state >> 33) % 0x44800000u);
    return (state >> 32) & 1 ? -f : f;
  };
  for (int i = 0; i < 40000; ++i) {
    const float y = next();  // in two statements: the order of a call's arguments is the compiler's
    ps.emplace_back(y, next());
  }
  return ps;
}

// How far a float lies from the true value, in units of the float's last place, the truth from the
// long double functions (more digits than a float has by far, on both CPUs).
double UlpsFrom(float ours, long double truth) {
  const float away =
      std::nextafter(ours, std::fabs(ours) < std::fabs(static_cast<float>(truth)) ? kInf : -kInf);
  const long double ulp = std::fabs(static_cast<long double>(away) - static_cast<long double>(ours));
  return static_cast<double>(std::fabs(static_cast<long double>(ours) - truth) / ulp);
}

// Each result is the float nearest the true value: within half a last place (the margin is the
// double evaluation's own error, a millionth of a place at most). A wrong coefficient, a lost
// digit of pi or a quadrant off by one lands whole places away.
TEST(MathTest, EachResultIsTheNearestFloat) {
  constexpr double kMost = 0.5 + 1e-6;
  for (float x : Inputs(0x48ffffffu)) {  // |x| < 2^19
    ASSERT_LE(UlpsFrom(Sin(x), sinl(x)), kMost) << "Sin(" << x << ")";
    ASSERT_LE(UlpsFrom(Cos(x), cosl(x)), kMost) << "Cos(" << x << ")";
  }
  for (float x : Inputs(0x3f800000u)) ASSERT_LE(UlpsFrom(Asin(x), asinl(x)), kMost) << "Asin(" << x << ")";
  for (auto [y, x] : Pairs())
    ASSERT_LE(UlpsFrom(Atan2(y, x), atan2l(y, x)), kMost) << "Atan2(" << y << ", " << x << ")";
}

// The point of having them: the same bits on every CPU. This hash of all the results above is the
// one both the x86_64 build and the arm64 build (run under qemu-user) compute; the C library's
// functions give other values, and not one value on both.
TEST(MathTest, TheResultsAreTheSameBitsOnEveryCpu) {
  uint64_t h = 14695981039346656037ull;
  auto mix = [&](float f) {
    for (int shift = 0; shift < 32; shift += 8) h = (h ^ ((Bits(f) >> shift) & 0xff)) * 1099511628211ull;
  };
  for (float x : Inputs(0x48ffffffu)) {
    mix(Sin(x));
    mix(Cos(x));
  }
  for (float x : Inputs(0x3f800000u)) mix(Asin(x));
  for (auto [y, x] : Pairs()) mix(Atan2(y, x));
  EXPECT_EQ(h, 0x3aed67a3c46dfdb6ull) << std::hex << "the results hash to 0x" << h;
}

// Our code is compiled without fused multiply-adds (cmake/Rebound.cmake), as the optimiser would
// otherwise fuse on arm64. (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24 rounds to 1 + 2^-11 (a tie, to even),
// so the sum with -(1 + 2^-11) is 0; fused, the product is not rounded and it is 2^-24.
TEST(MathTest, OurCodeRoundsAProductBeforeAddingToIt) {
  const float a = 1 + 0x1p-12f, c = -(1 + 0x1p-11f);
  ASSERT_EQ(std::fma(a, a, c), 0x1p-24f) << "the case must tell the two apart";
  EXPECT_EQ(testing::ProductPlus(a, a, c), 0.0f);
}

}  // namespace
}  // namespace rebound
