// JSON that comes from outside: asset, settings and preference files. Errors are one line that
// names the source, the byte and the nearest key. The library's own messages are never passed on:
// they quote the offending token whole (a 50 MB token, or a secret's value).
#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/base/QuoteInput.h"

namespace rebound {

struct JsonTextError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Deep enough for any content we write (a template nests a dozen levels); a hostile file nested
// thousands deep would overflow the stack in every recursive walk of the value (copy, dump, the
// template reader), so it stops here.
inline constexpr int kMaxJsonDepth = 64;

// Throws JsonTextError: bad syntax, a number out of range (1e999), nesting deeper than maxDepth.
nlohmann::json ParseJsonText(std::string_view text, const std::string& source, int maxDepth = kMaxJsonDepth);

// The JSON type's name for "must be a number, not a string" messages.
const char* JsonTypeName(const nlohmann::json& j);

}  // namespace rebound
