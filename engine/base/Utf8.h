// UTF-8 validation: what "decode UTF-8" means for text read back from outside files.
#pragma once
#include <cstddef>
#include <string_view>

namespace rebound {

// The length (1 to 4) of the well-formed UTF-8 character that starts at s[i], or 0 when the bytes
// there are not one (no overlong forms, no surrogates, at most U+10FFFF).
inline size_t Utf8CharLength(std::string_view s, size_t i) {
  const size_t n = s.size();
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const auto cont = [&](size_t k) { return k < n && (at(k) & 0xC0) == 0x80; };
  if (i >= n) return 0;
  const unsigned char c = at(i);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(i + 1) || !cont(i + 2)) return 0;
    if (c == 0xE0 && at(i + 1) < 0xA0) return 0;  // overlong
    if (c == 0xED && at(i + 1) > 0x9F) return 0;  // UTF-16 surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return 0;
    if (c == 0xF0 && at(i + 1) < 0x90) return 0;  // overlong
    if (c == 0xF4 && at(i + 1) > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// True when `text` is well-formed UTF-8. On failure, *badOffset (when given) receives the offset
// of the first bad byte.
bool IsValidUtf8(std::string_view text, size_t* badOffset = nullptr);

}  // namespace rebound
