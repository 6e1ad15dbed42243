// Numbers read from text exactly as std::from_chars reads them: in the C locale whatever the
// process's locale is, no leading space or '+', no hexadecimal prefix ("0x10" reads as 0 and stops
// at the 'x'), out of range (overflow, or underflow to zero) reported and the value then left as it
// was. The floating-point forms exist because libc++ 14, the standard library of the phone's
// toolchain, has from_chars for integers only; for integers this is std::from_chars itself.
#pragma once
#include <charconv>
#include <concepts>

namespace rebound {

std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);

template <std::integral N>
std::from_chars_result FromChars(const char* first, const char* last, N& value) {
  return std::from_chars(first, last, value);
}

}  // namespace rebound
