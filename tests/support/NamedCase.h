// Tables of cases: a case that carries its name gives the test its name (CaseName, for
// INSTANTIATE_TEST_SUITE_P) and is what a failure prints.
#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace rebound::testing {

struct NamedCase {
  const char* name;
};
inline std::ostream& operator<<(std::ostream& os, const NamedCase& c) { return os << c.name; }

// Names each instance after its case's `name`.
struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return info.param.name;
  }
};

}  // namespace rebound::testing
