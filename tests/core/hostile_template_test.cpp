// Hostile template files answer with one short line naming the file and the key, never a crash,
// a raw library message or the whole offending input.
#include <filesystem>
#include <fstream>

#include "engine/core/Template.h"
#include "support/HostileInput.h"
#include "support/NamedCase.h"
#include "support/Session.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;
using testing::ExpectShortClearLine;
using testing::FileCase;
using testing::kHugeToken;

// Valid JSON of nested objects, each the only child of the one around it, with an empty object
// innermost. Nested(1) gives {"name":"n","children":[{}]}.
std::string Nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name":"n","children":[)";
  s += "{}";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

class HostileTemplateTest : public testing::EngineTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  testing::TempFolder temp{"rebound-hostile"};
};

TEST_P(HostileTemplateTest, LoadsNothingAndLogsOneLineNamingTheFileAndKey) {
  const FileCase& c = GetParam();
  fs::create_directories(temp.path() / "Object");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the loader opens it.
  std::ofstream(temp.path() / "Object" / "Hostile.json") << c.text;
  ctx.resources.AddRoot(temp.string());
  EXPECT_EQ(ctx.resources.LoadTemplate("Object/Hostile"), nullptr);
  // Fatal on any other count, so the next line does not take the back of a log with no error in
  // it.
  ASSERT_EQ(ctx.log.ErrorCount(), 1u);
  const std::string& line = ctx.log.Captured().back();
  ExpectShortClearLine(line);
  EXPECT_NE(line.find("Object/Hostile.json"), std::string::npos) << line;
  for (const std::string& w : c.wants) EXPECT_NE(line.find(w), std::string::npos) << line;
}

// The two number cases differ: 1e999 is beyond a double, while 1e300 fits a double but not a
// float, whose largest value is about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileTemplateTest,
    ::testing::Values(
        FileCase{"deep_children", Nested(20000), {"nested deeper than"}},
        FileCase{"number_overflow", R"({"name":"a","position":[1e999,0,0]})", {"out of range", "position"}},
        FileCase{"beyond_float", R"({"scale":[1,1e300,1]})", {"\"scale\""}},
        FileCase{"name_not_text", R"({"name":5})", {"\"name\"", "a string"}},
        FileCase{"active_not_bool", R"({"active":"yes"})", {"\"active\"", "true or false"}},
        FileCase{"child_tag_not_text", R"({"children":[{"tag":[1]}]})", {"\"tag\""}},
        FileCase{"huge_bad_token", R"({"name": )" + kHugeToken, {"not valid JSON"}}),
    testing::CaseName());

TEST(TemplateDepthTest, NestingUpToTheLimitStillLoads) {
  // Two steps down reach the third object, still one of the named levels; at() throws if a level
  // was dropped.
  EXPECT_EQ(ParseObjectDef(Nested(20), "ok.json").children.at(0).children.at(0).name, "n");
}

}  // namespace
}  // namespace rebound
