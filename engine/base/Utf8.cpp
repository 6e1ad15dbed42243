/*
 * Steps through the text character by character; badOffset gets the start of the first malformed
 * sequence.
 */
#include "engine/base/Utf8.h"

namespace rebound {

bool IsValidUtf8(std::string_view s, size_t* badOffset) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8CharLength(s, i);
    if (n == 0) {
      if (badOffset) *badOffset = i;
      return false;
    }
    i += n;
  }
  return true;
}

}  // namespace rebound
