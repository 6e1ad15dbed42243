// Setting a label's text in its box, measured here by a font whose every character is one unit
// wide (the ellipsis included): where lines break, what is shortened and how far a text shrinks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/TextLayout.h"

namespace rebound {
namespace {

float CodePoints(std::string_view s) {
  float n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

using Lines = std::vector<std::string>;

TEST(TextLayout, LinesBreakAtSpacesAndAfterPathSeparatorsOnly) {
  struct Case {
    const char* text;
    float width;
    Lines lines;
  };
  const Case cases[] = {
      {"Save data could not be read.", 12, {"Save data", "could not be", "read."}},
      {"fits", 12, {"fits"}},
      {"", 12, {""}},
      // The text's own breaks and blank lines stay.
      {"REBOUND\n\nby the team", 12, {"REBOUND", "", "by the team"}},
      // A path goes on after the words before it and breaks after its separators.
      {"kept as /tmp/dshots/d2/GameInfo.dat.bad.", 20, {"kept as /tmp/dshots/", "d2/GameInfo.dat.bad."}},
      {"/home/alexander/.local/share/rebound/GameInfo.dat.bad",
       16,
       {"/home/alexander/", ".local/share/", "rebound/", "GameInfo.dat.bad"}},
      // A leading separator, and doubled ones, are no place to break.
      {"a //server/x", 9, {"a", "//server/", "x"}},
      // A piece with no break that is wider than a line is shortened from its middle, never split.
      {"see GameInfo.dat.bad", 10, {"see", "GameI\xe2\x80\xa6.bad"}},
      {"/tmp/averyveryverylongfolder/x", 12, {"/tmp/", "averyv\xe2\x80\xa6lder/", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BreakLines(c.text, c.width, CodePoints), c.lines) << c.text;
}

TEST(TextLayout, ShorteningKeepsBothEndsAndWholeCodePoints) {
  EXPECT_EQ(ShortenMiddle("GameInfo.dat.bad", 16, CodePoints), "GameInfo.dat.bad");
  EXPECT_EQ(ShortenMiddle("GameInfo.dat.bad", 7, CodePoints), "Gam\xe2\x80\xa6\x62\x61\x64");
  EXPECT_EQ(ShortenMiddle("caf\xc3\xa9-caf\xc3\xa9", 5, CodePoints), "ca\xe2\x80\xa6\x66\xc3\xa9");
  EXPECT_EQ(ShortenMiddle("abc", 0.5f, CodePoints), "\xe2\x80\xa6");
  // Paths lose whole folders from the middle, keeping their start and the file's name.
  const std::string path = "/home/alexander/.local/share/rebound/GameInfo.dat.bad";
  EXPECT_EQ(ShortenPath(path, 100, CodePoints), path);
  EXPECT_EQ(ShortenPath(path, 42, CodePoints), "/home/alexander/\xe2\x80\xa6/rebound/GameInfo.dat.bad");
  EXPECT_EQ(ShortenPath(path, 34, CodePoints), "/home/\xe2\x80\xa6/rebound/GameInfo.dat.bad");
  EXPECT_EQ(ShortenPath(path, 25, CodePoints), "/home/\xe2\x80\xa6/GameInfo.dat.bad");
  EXPECT_EQ(ShortenPath(path, 20, CodePoints), "\xe2\x80\xa6/GameInfo.dat.bad");  // the name above all
  EXPECT_EQ(CodePoints(ShortenPath(path, 12, CodePoints)), 12);  // not even that: from the middle
}

// A font whose characters are as wide as its size / 10 units, lines 1.2 times as high.
TextMetrics Scaled(int px) {
  const float advance = static_cast<float>(px) / 10;
  return {[advance](std::string_view s) { return CodePoints(s) * advance; }, px * 1.2f / 10, px / 10.0f};
}

TEST(TextLayout, ATextTooBigForItsBoxIsSetSmallerThenItsPathsShortened) {
  // Fits as it is.
  TextSetting s = FitText("one two three", 70, 30, 100, true, Scaled);
  EXPECT_EQ(s.px, 100);
  EXPECT_TRUE(s.fits);
  EXPECT_EQ(s.lines, (Lines{"one two", "three"}));
  // Three lines at 10 units a character do not fit 24 high: smaller, two lines.
  s = FitText("one two three four", 70, 24, 100, true, Scaled);
  EXPECT_TRUE(s.fits);
  EXPECT_LT(s.px, 100);
  EXPECT_GE(s.px, 70);
  EXPECT_EQ(s.lines.size(), 2u);
  // An unwrapped line wider than its box shrinks too.
  s = FitText("1000000", 60, 0, 100, false, Scaled);
  EXPECT_TRUE(s.fits);
  EXPECT_LE(CodePoints(s.lines.front()) * s.px / 10.0f, 60);
  // Too long a path even at the smallest size: shortened to a line.
  s = FitText("kept as /home/alexander/.local/share/rebound/GameInfo.dat.bad", 170, 20, 100, true, Scaled);
  EXPECT_EQ(s.px, 70);
  EXPECT_TRUE(s.fits);
  EXPECT_EQ(s.lines, (Lines{"kept as", "/home/\xe2\x80\xa6/GameInfo.dat.bad"}));
  // Nothing to shorten and still too big: set at the smallest size, and said so.
  s = FitText("a b c d e f g h", 10, 10, 100, true, Scaled);
  EXPECT_EQ(s.px, 70);
  EXPECT_FALSE(s.fits);
}

}  // namespace
}  // namespace rebound
