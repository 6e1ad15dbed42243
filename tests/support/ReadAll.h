// A file's whole contents, as a test compares or prints them: its bytes as they are, nothing when
// it cannot be read.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace rebound::testing {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace rebound::testing
