// UTF-8 validation: what "decode UTF-8" means for text read back from outside files.
#pragma once
#include <cstddef>
#include <string_view>

namespace rebound {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
// On failure, *badOffset (when given) receives the offset of the first bad byte.
bool IsValidUtf8(std::string_view text, size_t* badOffset = nullptr);

}  // namespace rebound
