// Input quoted in an error message. Anything a user or a file gave can be huge (a 50 MB token, a
// 100 KB --set key) or hold terminal control codes, so a message shows a bounded, clean excerpt.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace rebound {

// `text` in double quotes: at most `max` bytes, cut at a UTF-8 character boundary and marked with
// "..." when cut; control characters are shown as '?'.
inline std::string QuoteInput(std::string_view text, size_t max = 80) {
  const bool cut = text.size() > max;
  size_t n = cut ? max : text.size();
  if (cut)
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // not inside a character
  std::string out = "\"";
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
  }
  out += cut ? "...\"" : "\"";
  return out;
}

}  // namespace rebound
