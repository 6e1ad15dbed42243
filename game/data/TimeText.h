// Time and number helpers of the data store and play clock: local date-time texts, the local time stamp,
// and the rounding conversions (nearest, halves to even) that saturate at the type's bounds
// where a plain conversion would overflow and fail.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace game {

using WallClock = std::chrono::system_clock;

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  std::string ToText() const;  // "yyyy-MM-dd HH:mm:ss"
  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

// `t` in the local zone (at millisecond precision).
LocalDateTime ToLocalDateTime(WallClock::time_point t);
// 1970-01-01 00:00:00 UTC plus `seconds` (rounded to the millisecond), in the local zone; the
// local result is clamped to years 1 to 9999 (the range of the platform's date type), so its
// text always has a four-digit year.
LocalDateTime UnixSecondsToLocal(double seconds);
// GetTimeStamp at `now`: the local wall-clock time minus the local wall-clock time of
// 1970-01-01 00:00:00 UTC, in seconds with fraction.
double LocalTimeStamp(WallClock::time_point now);

// Nearest integer, halves to the even neighbour; NaN gives 0; out of range saturates.
int32_t RoundToInt32(double v);
int16_t RoundToInt16(double v);
// The fraction cut off (59.9 -> 59, -0.5 -> 0); NaN gives 0; out of range saturates.
int32_t TruncToInt32(double v);
// Upper-case hexadecimal without leading zeros; a negative value is written as its 32-bit
// two's complement (as .NET's ToString("X") does).
std::string HexUpper(int32_t v);

}  // namespace game
