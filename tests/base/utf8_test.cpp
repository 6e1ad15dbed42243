/*
 * Checks the UTF-8 validator on well-formed text, from the empty string up to U+10FFFF, and on
 * malformed text, where it must also report the offset at which the bad sequence starts.
 */
#include "engine/base/Utf8.h"

#include <gtest/gtest.h>

namespace rebound {
namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsTheRest) {
  for (std::string_view ok :
       {"", "plain", "caf\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8e\xae", "\xf4\x8f\xbf\xbf"})
    EXPECT_TRUE(IsValidUtf8(ok)) << ok;
  struct Case {
    std::string_view text;
    size_t at;
  } bad[] = {
      {"ab\xff", 2},        {"\xc0\xaf", 0},
      {"\xe0\x80\xaf", 0},                            // overlong
      {"x\xed\xa0\x80", 1}, {"\xf4\x90\x80\x80", 0},  // surrogate, above U+10FFFF
      {"\xc3", 0},          {"\x80", 0},
      {"ok\xe2\x82", 2},
  };
  for (const auto& c : bad) {
    // No case expects 99, so an offset left unwritten fails the comparison.
    size_t at = 99;
    EXPECT_FALSE(IsValidUtf8(c.text, &at));
    EXPECT_EQ(at, c.at);
  }
}

}  // namespace
}  // namespace rebound
