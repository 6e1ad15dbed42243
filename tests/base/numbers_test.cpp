// Numbers from text as std::from_chars reads them, on a standard library that has no
// floating-point from_chars too (libc++ 14). Where the library has one, both must agree exactly.
#include "engine/base/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace rebound {
namespace {

constexpr double kUnchanged = 7.0;  // what a refused text leaves in the value

struct Case {
  const char* text;
  ptrdiff_t read;  // how many characters were taken
  std::errc ec;
  double value;
};

TEST(FromChars, ReadsDoublesAsFromCharsDoes) {
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"1.5", 3, std::errc(), 1.5},
      {"-0.25", 5, std::errc(), -0.25},
      {".5", 2, std::errc(), 0.5},
      {"5.", 2, std::errc(), 5.0},
      {"1e-5", 4, std::errc(), 1e-5},
      {"9007199254740993", 16, std::errc(), 9007199254740992.0},  // halfway: to even
      {"1.5abc", 3, std::errc(), 1.5},                            // stops where the number ends
      {"1e", 1, std::errc(), 1.0},
      {"0x10", 1, std::errc(), 0.0},  // no hexadecimal: the 0, then it stops
      {"-inf", 4, std::errc(), -inf},
      {"4e-320", 6, std::errc(), 4e-320},  // subnormal, as it is
      {"+1", 0, std::errc::invalid_argument, kUnchanged},
      {" 1", 0, std::errc::invalid_argument, kUnchanged},
      {"", 0, std::errc::invalid_argument, kUnchanged},
      {"-", 0, std::errc::invalid_argument, kUnchanged},
      {".", 0, std::errc::invalid_argument, kUnchanged},
      {"1,5", 1, std::errc(), 1.0},  // never a decimal comma
      {"1e999", 5, std::errc::result_out_of_range, kUnchanged},
      {"-1e999", 6, std::errc::result_out_of_range, kUnchanged},
      {"1e-999", 6, std::errc::result_out_of_range, kUnchanged},
  };
  for (const Case& c : cases) {
    double v = kUnchanged;
    const char* end = c.text + std::strlen(c.text);
    const auto r = FromChars(c.text, end, v);
    EXPECT_EQ(r.ptr - c.text, c.read) << c.text;
    EXPECT_EQ(r.ec, c.ec) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  double v = 0;
  const std::string nan = "nan";
  EXPECT_EQ(FromChars(nan.data(), nan.data() + nan.size(), v).ec, std::errc());
  EXPECT_TRUE(std::isnan(v));
}

TEST(FromChars, ReadsFloatsRoundedOnceAndRefusesWhatAFloatCannotHold) {
  float v = 0;
  const std::string tenth = "0.1", big = "3.5e38", small = "1e-46";
  EXPECT_EQ(FromChars(tenth.data(), tenth.data() + tenth.size(), v).ec, std::errc());
  EXPECT_EQ(v, 0.1f);
  EXPECT_EQ(FromChars(big.data(), big.data() + big.size(), v).ec, std::errc::result_out_of_range);
  EXPECT_EQ(FromChars(small.data(), small.data() + small.size(), v).ec, std::errc::result_out_of_range);
  EXPECT_EQ(v, 0.1f);
}

#if defined(__cpp_lib_to_chars)
// Texts made of the characters a number may hold, and a few it may not, in every order.
template <class F>
void AgreesWithTheLibrary() {
  std::mt19937 random(1);
  const char alphabet[] = "0123456789.eE-+xinfa ";
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    for (int n = random() % 10; n > 0; --n) text += alphabet[random() % (sizeof alphabet - 1)];
    F ours = 7, theirs = 7;
    const char* first = text.data();
    const auto a = FromChars(first, first + text.size(), ours);
    const auto b = std::from_chars(first, first + text.size(), theirs);
    ASSERT_EQ(a.ptr, b.ptr) << text;
    ASSERT_EQ(a.ec, b.ec) << text;
    ASSERT_TRUE(std::memcmp(&ours, &theirs, sizeof ours) == 0 || (std::isnan(ours) && std::isnan(theirs)))
        << text;
  }
}

TEST(FromChars, AgreesWithTheStandardLibrarysOwnWhereThereIsOne) {
  AgreesWithTheLibrary<double>();
  AgreesWithTheLibrary<float>();
}
#endif

}  // namespace
}  // namespace rebound
