// The one quoting of outside text: bounded, never cut inside a character, control codes and
// bytes that are not UTF-8 escaped, so whatever came in prints as one clean line.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/QuoteInput.h"
#include "engine/base/Utf8.h"

namespace rebound {
namespace {

TEST(QuoteInput, ShowsABoundedCleanExcerpt) {
  struct Case {
    std::string text;
    size_t max;
    std::string shown;
  } cases[] = {
      {"GA", 80, "\"GA\""},
      {"", 80, "\"\""},
      {"caf\xc3\xa9", 80, "\"caf\xc3\xa9\""},
      {"\x1b[31mred\x1b[0m", 80, "\"\\x1B[31mred\\x1B[0m\""},
      {"a\nb\tc\x7f", 80, "\"a\\x0Ab\\x09c\\x7F\""},
      {"8-bit \xc2\x9b"
       "CSI",
       80, "\"8-bit \\xC2\\x9BCSI\""},  // U+009B: a terminal's CSI
      {"not \xff utf-8 \xe2\x82", 80, "\"not \\xFF utf-8 \\xE2\\x82\""},
      {"abcdefgh", 5, "\"abcde...\""},
      {"abcd\xe2\x82\xac", 5, "\"abcd...\""},  // the euro sign would pass the bound: not cut inside it
      {"ab\x01", 5, "\"ab...\""},              // nor inside an escape
      {"abcde", 5, "\"abcde\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(QuoteInput(c.text, c.max), c.shown);
  }
}

TEST(QuoteInput, AHugeHostileTextGivesAShortPrintableLine) {
  std::string hostile;
  for (int i = 0; i < 100000; ++i) hostile += "\x1b]0;\xff\xc3\n";
  const std::string shown = QuoteInput(hostile);
  EXPECT_LE(shown.size(), kQuotedInputMax + 5);  // the quotes and "..."
  EXPECT_TRUE(IsValidUtf8(shown));
  for (const char ch : shown) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << shown;
  EXPECT_EQ(InputExcerpt(hostile, 12), "\\x1B]0;\\xFF...");
}

}  // namespace
}  // namespace rebound
