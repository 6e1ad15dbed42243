#include "engine/base/Numbers.h"

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <string>

namespace rebound {
namespace {

// The C locale's handle, made once: strtod alone would read "1,5" in a locale with a decimal comma.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

// strtod is correctly rounded, as from_chars is; what differs is what each takes before the
// number, so that is narrowed here to from_chars's grammar first.
template <class F, class Parse>
std::from_chars_result Read(const char* first, const char* last, F& value, Parse parse) {
  const auto lower = [](char ch) { return static_cast<char>(ch | 0x20); };
  const char* p = first;
  if (p != last && *p == '-') ++p;
  if (p == last || !((*p >= '0' && *p <= '9') || *p == '.' || lower(*p) == 'i' || lower(*p) == 'n'))
    return {first, std::errc::invalid_argument};
  const bool hex = last - p >= 2 && p[0] == '0' && lower(p[1]) == 'x';
  const std::string text(first, hex ? p + 1 : last);  // strtod needs the terminating NUL
  char* end = nullptr;
  errno = 0;
  const F v = parse(text.c_str(), &end, CLocale());
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  // strtod also says ERANGE for a subnormal result, which from_chars gives as it is.
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return {ptr, std::errc::result_out_of_range};
  value = v;
  return {ptr, std::errc()};
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
  return Read(first, last, value, ::strtod_l);
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
  return Read(first, last, value, ::strtof_l);
}

}  // namespace rebound
