// Outside text in a message or a trace field. Anything a user, a file, a server or a replay gave
// can be huge (a 50 MB token, a 600 KB network key) or hold terminal control codes, so a message
// shows a bounded, clean excerpt, and a trace line stays a line of bounded size.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/base/Utf8.h"

namespace rebound {

// What a message or a trace field shows of outside text at most.
inline constexpr size_t kQuotedInputMax = 80;

// An excerpt of `text` of at most `max` bytes (escapes included), ended with "..." when cut and
// never cut inside a character. A control character (U+0000 to U+001F, U+007F to U+009F) and a
// byte that is not part of well-formed UTF-8 are written as \xHH, one per byte, so the excerpt is
// printable UTF-8 whatever came in. Reads no more of `text` than the excerpt needs.
inline std::string InputExcerpt(std::string_view text, size_t max = kQuotedInputMax) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t n = Utf8CharLength(text, i);
    const auto c = static_cast<unsigned char>(text[i]);
    const bool control = (n == 1 && (c < 0x20 || c == 0x7F)) ||
                         (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    const size_t take = n == 0 ? 1 : n;
    if (out.size() + (n == 0 || control ? 4 * take : take) > max) return out + "...";
    if (n == 0 || control) {
      for (size_t k = i; k < i + take; ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        out += {'\\', 'x', kHex[b >> 4], kHex[b & 15]};
      }
    } else {
      out.append(text.substr(i, take));
    }
    i += take;
  }
  return out;
}

// The excerpt in double quotes, for a message that names what it refuses.
inline std::string QuoteInput(std::string_view text, size_t max = kQuotedInputMax) {
  return "\"" + InputExcerpt(text, max) + "\"";
}

}  // namespace rebound
