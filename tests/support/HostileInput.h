// What a refusal of hostile input (a damaged file, command-line text) must look like: one short
// line naming the file and the key, never a raw library message or the whole offending input.
#pragma once
#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <string>
#include <vector>

namespace rebound::testing {

// Long enough that quoting it whole is obvious, short enough to stay quick.
inline const std::string kHugeToken(1 << 20, 'x');

// The message of what `f` throws, or "no error".
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// One line, bounded, no library wording.
inline void ExpectShortClearLine(const std::string& m) {
  EXPECT_LT(m.size(), 300u) << m.substr(0, 300);
  EXPECT_EQ(m.find('\n'), std::string::npos) << m.substr(0, 300);
  EXPECT_EQ(m.find("json.exception"), std::string::npos) << m.substr(0, 300);
}

// A hostile file's text and what its refusal must say besides the file's name.
struct FileCase {
  const char* name;
  std::string text;
  std::vector<std::string> wants;
};
inline void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

}  // namespace rebound::testing
