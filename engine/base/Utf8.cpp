#include "engine/base/Utf8.h"

namespace rebound {

bool IsValidUtf8(std::string_view s, size_t* badOffset) {
  size_t i = 0;
  const size_t n = s.size();
  auto fail = [&] {
    if (badOffset) *badOffset = i;
    return false;
  };
  auto cont = [&](size_t k) { return k < n && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80; };
  while (i < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!cont(i + 1)) return fail();
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!cont(i + 1) || !cont(i + 2)) return fail();
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xE0 && c1 < 0xA0) return fail();  // overlong
      if (c == 0xED && c1 > 0x9F) return fail();  // UTF-16 surrogate
      i += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return fail();
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if (c == 0xF0 && c1 < 0x90) return fail();  // overlong
      if (c == 0xF4 && c1 > 0x8F) return fail();  // above U+10FFFF
      i += 4;
    } else {
      return fail();
    }
  }
  return true;
}

}  // namespace rebound
