// Type names as objects are named after them: demangled, scopes joined by ".".
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/base/TypeName.h"

namespace type_name_fixture {
struct Outer {
  struct Inner {};
};
template <class T>
struct Box {};
}  // namespace type_name_fixture

namespace rebound {
namespace {

using type_name_fixture::Box;
using type_name_fixture::Outer;

struct NameCase {
  const std::type_info& type;
  const char* expected;
};

TEST(TypeNameTest, DemangledWithDotsBetweenScopes) {
  const NameCase cases[] = {
      {typeid(int), "int"},
      {typeid(Outer), "type_name_fixture.Outer"},
      {typeid(Outer::Inner), "type_name_fixture.Outer.Inner"},
      {typeid(Box<Outer::Inner>), "type_name_fixture.Box<type_name_fixture.Outer.Inner>"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(TypeName(c.type), c.expected) << c.type.name();
}

}  // namespace
}  // namespace rebound
