/*
 * Exercises a codec for .NET binary streams that hold exactly one string. WriteStringStream emits
 * a 17-byte header, a type byte 0x06, a 4-byte id, a length prefix, the text and the end byte
 * 0x0B; ReadStringStream reverses this and throws NrbfError on the other shapes tried here. The
 * prefix starts at offset 22, which is why the tests patch or cut there. EncodeLength builds that
 * prefix from 7-bit groups, lowest first, with the top bit set on all but the last.
 */
#include "engine/platform/Nrbf.h"

#include <gtest/gtest.h>

namespace rebound::nrbf {
namespace {

// Builds binary text from integers, since a string literal with 0x00 in it would end at that byte
// when converted to std::string.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

TEST(Nrbf, WritesTheOneStringStreamByteForByte) {
  const std::string expected =
      Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0x06, 1, 0, 0, 0, 3}) + "abc" +
      Bytes({0x0B});
  EXPECT_EQ(WriteStringStream("abc"), expected);
  EXPECT_EQ(ReadStringStream(expected), "abc");
}

TEST(Nrbf, LengthPrefixesAtTheirBounds) {
  // For example, 556 is 4 * 128 + 44: the low group 44 goes out first as 0xAC, with its top bit
  // set, and 0x04 follows.
  struct Case {
    size_t n;
    std::string prefix;
  } cases[] = {
      {0, Bytes({0x00})},
      {127, Bytes({0x7F})},
      {128, Bytes({0x80, 0x01})},
      {556, Bytes({0xAC, 0x04})},
      {16383, Bytes({0xFF, 0x7F})},
      {16384, Bytes({0x80, 0x80, 0x01})},
      {0x7FFFFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07})},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeLength(c.n), c.prefix) << c.n;
  EXPECT_THROW(EncodeLength(0x80000000u), NrbfError);
}

TEST(Nrbf, A556CharacterTextMakesA581ByteFile) {
  const std::string text(556, 'Q');
  const std::string file = WriteStringStream(text);
  // 22 bytes before the prefix, 2 for the prefix, 556 of text and 1 end byte make 581.
  EXPECT_EQ(file.size(), 581u);
  EXPECT_EQ(static_cast<unsigned char>(file[22]), 0xAC);
  EXPECT_EQ(static_cast<unsigned char>(file[23]), 0x04);
  EXPECT_EQ(ReadStringStream(file), text);
  EXPECT_EQ(WriteStringStream(std::string(127, 'a')).size(), 23u + 1 + 127);
}

TEST(Nrbf, RejectsEveryOtherShapeWithAnOffset) {
  const std::string good = WriteStringStream("hello");
  auto with = [&](size_t at, int byte) {
    std::string s = good;
    s[at] = static_cast<char>(byte);
    return s;
  };
  // "hello" gives 29 bytes, 6 of them after the prefix. Claiming length 6 is still "exceeds",
  // because the text must leave room for the end byte.
  struct Case {
    std::string bytes;
    std::string wants;
  } cases[] = {
      {"", "empty"},
      {good.substr(0, 3), "truncated"},
      {good.substr(0, good.size() - 1), "exceeds"},
      {good.substr(0, 24), "exceeds"},
      {with(0, 0x11), "SerializedStreamHeader"},
      {with(1, 2), "root id"},
      {with(9, 2), "major version"},
      {with(13, 1), "minor version"},
      {with(17, 0x07), "BinaryObjectString"},
      {with(18, 5), "object id"},
      {with(22, 6), "exceeds"},
      {with(good.size() - 1, 0x0C), "MessageEnd"},
      // A hostile length: 2^31-1 claimed by a 30-byte file must fail before any allocation.
      {good.substr(0, 22) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x07}) + "abc" + Bytes({0x0B}), "exceeds"},
      {good.substr(0, 22) + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), "2^31-1"},
      {good.substr(0, 22) + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}), "more than 5 bytes"},
  };
  for (const auto& c : cases) {
    try {
      ReadStringStream(c.bytes);
      ADD_FAILURE() << "accepted, wanted " << c.wants;
    } catch (const NrbfError& e) {
      EXPECT_NE(std::string(e.what()).find(c.wants), std::string::npos) << e.what();
    }
  }
}

TEST(Nrbf, ReadsAsDotNetDoesANonMinimalLengthAndNothingAfterMessageEnd) {
  std::string s = WriteStringStream("");
  s.insert(22, 1, static_cast<char>(0x80));  // 0x80 0x00 is also zero
  EXPECT_EQ(ReadStringStream(s), "");
  // The stream ends at MessageEnd: trailing bytes, even a second stream, are not read.
  const std::string good = WriteStringStream("hello");
  EXPECT_EQ(ReadStringStream(good + "x"), "hello");
  EXPECT_EQ(ReadStringStream(good + WriteStringStream("other")), "hello");
}

}  // namespace
}  // namespace rebound::nrbf
