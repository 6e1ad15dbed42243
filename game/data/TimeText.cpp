#include "game/data/TimeText.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace game {
namespace {

// Seconds east of UTC of the local zone at `t`.
long OffsetAt(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

template <class Int>
Int RoundSaturating(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);  // the default rounding mode: to nearest, ties to even
  if (r <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (r >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(r);
}

LocalDateTime FromMillis(int64_t ms) {
  int64_t secs = ms / 1000;
  int64_t rem = ms % 1000;
  if (rem < 0) {
    rem += 1000;
    --secs;
  }
  const auto t = static_cast<std::time_t>(secs);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,           tm.tm_hour,
          tm.tm_min,         tm.tm_sec,     static_cast<int>(rem)};
}

}  // namespace

std::string LocalDateTime::ToText() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
  return buf;
}

LocalDateTime ToLocalDateTime(WallClock::time_point t) {
  return FromMillis(std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
}

LocalDateTime UnixSecondsToLocal(double seconds) {
  // A day of margin keeps the arithmetic in range; the bounds that matter are those of the
  // local result, since the zone's offset can carry 9999-12-31 UTC into year 10000.
  constexpr double kMin = -62135596800.0 - 86400;  // 0001-01-01 00:00:00 UTC, less a day
  constexpr double kMax = 253402300799.0 + 86400;  // 9999-12-31 23:59:59 UTC, plus a day
  if (std::isnan(seconds)) seconds = 0;
  if (seconds < kMin) seconds = kMin;
  if (seconds > kMax) seconds = kMax;
  const LocalDateTime t = FromMillis(static_cast<int64_t>(std::llround(seconds * 1000.0)));
  if (t.year < 1) return {1, 1, 1, 0, 0, 0, 0};
  if (t.year > 9999) return {9999, 12, 31, 23, 59, 59, 999};
  return t;
}

double LocalTimeStamp(WallClock::time_point now) {
  const double unix = std::chrono::duration<double>(now.time_since_epoch()).count();
  const std::time_t whole = WallClock::to_time_t(now);
  return unix + static_cast<double>(OffsetAt(whole)) - static_cast<double>(OffsetAt(0));
}

int32_t RoundToInt32(double v) { return RoundSaturating<int32_t>(v); }
int32_t TruncToInt32(double v) { return RoundSaturating<int32_t>(std::trunc(v)); }
int16_t RoundToInt16(double v) { return RoundSaturating<int16_t>(v); }

std::string HexUpper(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(static_cast<uint32_t>(v)));
  return buf;
}

}  // namespace game
