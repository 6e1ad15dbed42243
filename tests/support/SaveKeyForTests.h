// The AES pair that assets/settings.json ships as the defaults of "save.aesKey" and
// "save.aesIV", for the tests, the fuzz target and the benchmarks that work on save files
// without a context. The game has no built-in pair: it takes the settings or stops.
#pragma once
#include <string_view>

namespace game {

inline constexpr std::string_view kDefaultAesKey = "2770417339206072";
inline constexpr std::string_view kDefaultAesIV = "6027731149380725";

}  // namespace game
