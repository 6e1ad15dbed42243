/*
 * Writes and reads a byte stream that holds a single string between fixed header fields and an end
 * marker. The writer appends the parts in order. The reader walks the same order through a cursor
 * that checks the remaining bytes before each fixed-size read and reports its current offset on
 * failure.
 */
#include "engine/platform/Nrbf.h"

#include <cstdint>

namespace rebound::nrbf {
namespace {

constexpr unsigned char kSerializedStreamHeader = 0x00;
constexpr unsigned char kBinaryObjectString = 0x06;
constexpr unsigned char kMessageEnd = 0x0B;
constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajor = 1;
constexpr int32_t kMinor = 0;
constexpr size_t kMaxLength = 0x7FFFFFFF;

// Lowest byte first: 1 becomes 01 00 00 00 and -1 becomes FF FF FF FF. Going through unsigned
// keeps sign bits out of the shifts.
void PutInt32(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  size_t pos() const { return pos_; }
  size_t left() const { return b_.size() - pos_; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw NrbfError("not a one-string MS-NRBF stream: " + what + " at offset " + std::to_string(pos_));
  }
  unsigned char Byte(const char* what) {
    if (left() < 1) Fail(std::string("truncated before ") + what);
    return static_cast<unsigned char>(b_[pos_++]);
  }
  int32_t Int32(const char* what) {
    if (left() < 4) Fail(std::string("truncated before ") + what);
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
      u |= static_cast<uint32_t>(static_cast<unsigned char>(b_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return static_cast<int32_t>(u);
  }
  void Expect(int32_t want, const char* what) {
    const size_t at = pos_;
    const int32_t got = Int32(what);
    if (got != want) {
      // Int32 has moved past the field; step back so the reported offset is where the field
      // starts.
      pos_ = at;
      Fail(std::string(what) + " is " + std::to_string(got) + ", expected " + std::to_string(want));
    }
  }
  // Undoes EncodeLength: AC 02 gives 0x2C + (2 << 7) = 300. Five groups can carry 35 bits, hence
  // the 64-bit accumulator, which lets the limit check see the full value instead of a truncated
  // one.
  size_t Length() {
    uint64_t value = 0;
    for (int i = 0; i < 5; ++i) {
      const unsigned char c = Byte("the string length");
      value |= static_cast<uint64_t>(c & 0x7F) << (7 * i);
      if ((c & 0x80) == 0) {
        if (value > kMaxLength) Fail("string length " + std::to_string(value) + " exceeds 2^31-1");
        return static_cast<size_t>(value);
      }
    }
    Fail("string length uses more than 5 bytes");
  }
  std::string_view Take(size_t n) {  // n already checked by the caller
    std::string_view v = b_.substr(pos_, n);
    // substr would cut an oversized n short, but this adds it whole and left() would then wrap
    // around, so the check has to come first.
    pos_ += n;
    return v;
  }

 private:
  std::string_view b_;
  size_t pos_ = 0;
};

}  // namespace

std::string EncodeLength(size_t length) {
  if (length > kMaxLength)
    throw NrbfError("string of " + std::to_string(length) + " bytes is too long for MS-NRBF");
  std::string out;
  auto v = static_cast<uint32_t>(length);
  // 300 becomes AC 02: the low seven bits 0x2C with the high bit set, then 300 >> 7 = 2. Zero
  // skips the loop and yields one 00 byte.
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
  return out;
}

std::string WriteStringStream(std::string_view text) {
  const std::string prefix = EncodeLength(text.size());
  std::string out;
  // 23 is the fixed part: two record bytes and MessageEnd, plus five int32 fields.
  out.reserve(23 + prefix.size() + text.size());
  out.push_back(static_cast<char>(kSerializedStreamHeader));
  PutInt32(out, kRootId);
  PutInt32(out, kHeaderId);
  PutInt32(out, kMajor);
  PutInt32(out, kMinor);
  out.push_back(static_cast<char>(kBinaryObjectString));
  PutInt32(out, kRootId);
  out += prefix;
  out.append(text);
  out.push_back(static_cast<char>(kMessageEnd));
  return out;
}

std::string ReadStringStream(std::string_view bytes) {
  Reader r(bytes);
  if (bytes.empty()) r.Fail("the file is empty");
  if (r.Byte("the header record") != kSerializedStreamHeader) {
    throw NrbfError("not a one-string MS-NRBF stream: the first record is not a SerializedStreamHeader");
  }
  r.Expect(kRootId, "root id");
  r.Expect(kHeaderId, "header id");
  r.Expect(kMajor, "major version");
  r.Expect(kMinor, "minor version");
  {
    const size_t at = r.pos();
    if (r.Byte("the root record") != kBinaryObjectString) {
      throw NrbfError("not a one-string MS-NRBF stream: the root record at offset " + std::to_string(at) +
                      " is not a BinaryObjectString");
    }
  }
  r.Expect(kRootId, "object id");
  const size_t n = r.Length();
  // Testing for zero first matters because left() is unsigned and left() - 1 would wrap to a huge
  // value. With 6 bytes left, n = 5 passes and n = 6 fails.
  if (r.left() == 0 || n > r.left() - 1) {  // one byte must stay for MessageEnd
    r.Fail("string length " + std::to_string(n) + " exceeds the " +
           std::to_string(r.left() == 0 ? 0 : r.left() - 1) + " bytes left before MessageEnd");
  }
  std::string text(r.Take(n));
  if (r.Byte("MessageEnd") != kMessageEnd) {
    throw NrbfError("not a one-string MS-NRBF stream: no MessageEnd after the string");
  }
  // The stream ends at MessageEnd; bytes after it are not part of it and are not read (a .NET
  // reader of this file stops there too, so such a file still loads).
  return text;
}

}  // namespace rebound::nrbf
