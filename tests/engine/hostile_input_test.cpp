// Hostile files and command-line text: templates, settings, preferences and scripts answer with
// one short line naming the file and the key, never a crash, a raw library message or the whole
// offending input.
#include <filesystem>
#include <fstream>

#include "TestContext.h"
#include "engine/core/Template.h"
#include "engine/input/Script.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;

// Long enough that quoting it whole is obvious, short enough to stay quick.
const std::string kHugeToken(1 << 20, 'x');

// Nested(0) is just {}, and Nested(1) is {"name":"n","children":[{}]}. Each level adds one object
// and one array, so the bracket depth grows twice as fast as the level count.
std::string Nested(int levels) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += R"({"name":"n","children":[)";
  s += "{}";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s;
}

// Returns the message as a string of its own, since the text behind what() goes away with the
// exception. When nothing is thrown it returns a fixed phrase, so a caller looking for expected
// words fails with something readable. Exceptions not derived from std::exception pass through.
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
void ExpectShortClearLine(const std::string& m) {
  // The failure output is cut as well, or a message that did quote a megabyte of input would flood
  // the test log.
  EXPECT_LT(m.size(), 300u) << m.substr(0, 300);
  EXPECT_EQ(m.find('\n'), std::string::npos) << m.substr(0, 300);
  // The JSON library's own exception texts carry this marker, so finding it means a raw message
  // got through.
  EXPECT_EQ(m.find("json.exception"), std::string::npos) << m.substr(0, 300);
}

struct FileCase {
  // Also becomes the suffix of the generated test's name, so it must be unique within its suite
  // and hold only letters, digits and underscores.
  const char* name;
  std::string text;
  std::vector<std::string> wants;  // in the message, besides the file name
};
// googletest finds this by argument-dependent lookup and then labels a case by its name.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Uses WithParamInterface because EngineTest already is a googletest fixture; TestWithParam would
// bring in a second copy of that base.
class HostileTemplateTest : public testing::EngineTest, public ::testing::WithParamInterface<FileCase> {
 protected:
  testing::TempFolder temp{"rebound-hostile"};
};

TEST_P(HostileTemplateTest, LoadsNothingAndLogsOneLineNamingTheFileAndKey) {
  const FileCase& c = GetParam();
  fs::create_directories(temp.path() / "Object");
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // loader opens the file.
  std::ofstream(temp.path() / "Object" / "Hostile.json") << c.text;
  ctx.resources.AddRoot(temp.string());
  // Bad content is answered with null and a log entry, not an exception, so the error has to be
  // read from the log.
  EXPECT_EQ(ctx.resources.LoadTemplate("Object/Hostile"), nullptr);
  // An assertion that stops the test, because taking the last captured line of an empty log would
  // be undefined.
  ASSERT_EQ(ctx.log.ErrorCount(), 1u);
  const std::string& line = ctx.log.Captured().back();
  ExpectShortClearLine(line);
  EXPECT_NE(line.find("Object/Hostile.json"), std::string::npos) << line;
  for (const std::string& w : c.wants) EXPECT_NE(line.find(w), std::string::npos) << line;
}

// The two number cases fail at different stages: 1e999 doesn't fit a double and is refused while
// the text is read, whereas 1e300 is a valid double that is too large for a float and is caught
// when the scale is converted. The deep case has 20000 levels, enough to threaten the stack of a
// recursive reader without a limit.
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
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the deep case: a depth limit set too low would refuse ordinary scene trees.
// Two steps down is still a named object, so the nested content really was read.
TEST(TemplateDepthTest, NestingUpToTheLimitStillLoads) {
  EXPECT_EQ(ParseObjectDef(Nested(20), "ok.json").children.at(0).children.at(0).name, "n");
}

// The shipped defaults, so the cases check the game's own table of keys.
class SettingsTableTest : public ::testing::Test {
 protected:
  // Each test gets a new fixture and so its own freshly loaded table; an assignment made in one
  // test can't leak into the next.
  SettingsTableTest() { s.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json"); }
  Settings s;
  testing::TempFolder temp{"rebound-settings"};
};

TEST_F(SettingsTableTest, SetRejectsValuesOutsideTheKeysTypeAndRangeNamingTheKey) {
  struct Case {
    const char* assignment;
    const char* key;
  } cases[] = {
      {"physics.gravity=nan", "physics.gravity"},    {"physics.gravity=inf", "physics.gravity"},
      {"physics.gravity=-9.81x", "physics.gravity"}, {"physics.gravity=1e999", "physics.gravity"},
      {"physics.gravity=", "physics.gravity"},       {"physics.gravity=9.81", "physics.gravity"},
      {"physics.gravity= -9", "physics.gravity"},    {"network.reachability=maybe", "network.reachability"},
  };
  for (const Case& c : cases) {
    const std::string m = ErrorOf([&] { s.ApplyAssignment(c.assignment); });
    EXPECT_NE(m.find(std::string("setting ") + c.key + " must be"), std::string::npos)
        << c.assignment << ": " << m;
    ExpectShortClearLine(m);
  }
  // Read after all the rejected assignments, so one that stored its value before checking it would
  // show here.
  EXPECT_FLOAT_EQ(s.GetFloat("physics.gravity"), -9.81f) << "a rejected value changes nothing";
  // Valid values go through the same call, which shows that the rejections above weren't a blanket
  // refusal.
  s.ApplyAssignment("physics.gravity=-4");
  s.ApplyAssignment("network.reachability=offline");
  EXPECT_FLOAT_EQ(s.GetFloat("physics.gravity"), -4.0f);
  EXPECT_THROW(s.Set("physics.gravity", "nan"), std::runtime_error)
      << "code that sets a value is checked too";
}

TEST_F(SettingsTableTest, EveryShippedKeyHasARuleAndAKeyWithoutOneIsAnError) {
  Settings t;
  // The text gives a rule for "a" but none for "b", and the error must name the second.
  const std::string m = ErrorOf([&] {
    t.LoadDefaultsText(R"({"settings":{"a":1,"b":2},"types":{"a":{"type":"int"}}})", "defaults.json");
  });
  EXPECT_NE(m.find("defaults.json: setting \"b\" has no entry in \"types\""), std::string::npos) << m;
  // The shipped file loaded in the fixture, so each of its keys has a rule its default obeys.
}

TEST_F(SettingsTableTest, UserFileWithAWrongTypeOrOverflowNamesTheFileAndKey) {
  struct Case {
    const char* text;
    const char* wants;
  } cases[] = {
      {R"({"physics.gravity": "fast"})", "setting physics.gravity has the wrong type (a string)"},
      {R"({"physics.gravity": true})", "setting physics.gravity has the wrong type"},
      {R"({"physics.gravity": 1e999})", "a number is out of range (after key \"physics.gravity\")"},
      {R"({"physics.gravity": -1000})", "setting physics.gravity must be a number from -100 to 0"},
      {R"({"network.reachability": 1})", "setting network.reachability has the wrong type"},
  };
  // One path serves all the cases, since opening the stream truncates what the previous case
  // wrote.
  const std::string file = (temp.path() / "settings.json").string();
  // The overflow case fails while the text is still being read, so its message can only say which
  // key came last. The others fail once the value is known and name the setting directly.
  for (const Case& c : cases) {
    std::ofstream(file) << c.text;
    const std::string m = ErrorOf([&] { s.LoadOverrides(file); });
    EXPECT_NE(m.find(file + ": "), std::string::npos) << m;
    EXPECT_NE(m.find(c.wants), std::string::npos) << c.text << ": " << m;
    ExpectShortClearLine(m);
  }
}

TEST_F(SettingsTableTest, MessagesQuoteAtMostEightyBytesAndNeverASecretsValue) {
  // A key of 100 KiB must come back as its first 80 bytes followed by three dots.
  const std::string longKey(100 * 1024, 'k');
  const std::string m = ErrorOf([&] { s.ApplyAssignment(longKey + "=1"); });
  EXPECT_NE(m.find("unknown setting \"" + std::string(80, 'k') + "...\""), std::string::npos)
      << m.substr(0, 300);
  ExpectShortClearLine(m);

  Settings t;
  // The key is listed as secret and typed as a whole number, so 12ab34 breaks its rule and forces
  // an error about a value that must not be repeated.
  t.LoadDefaultsText(
      R"({"settings":{"net.pin":1234},"secret":["net.pin"],"types":{"net.pin":{"type":"int"}}})", "defaults");
  const std::string secret = ErrorOf([&] { t.ApplyAssignment("net.pin=12ab34"); });
  // Needed alongside the next check: the absence of the value proves nothing unless the expected
  // error was raised.
  EXPECT_NE(secret.find("setting net.pin must be a whole number"), std::string::npos) << secret;
  EXPECT_EQ(secret.find("12ab34"), std::string::npos) << secret;
  // The contrast to the secret: an ordinary setting's bad value is quoted, but cut short.
  const std::string shown = ErrorOf([&] { s.ApplyAssignment("physics.gravity=" + kHugeToken); });
  EXPECT_NE(shown.find(", got \"xxx"), std::string::npos) << "a plain setting's value is shown, cut";
  ExpectShortClearLine(shown);
}

class HostilePreferencesTest : public ::testing::TestWithParam<FileCase> {
 protected:
  testing::TempFolder temp{"rebound-prefs"};
};

TEST_P(HostilePreferencesTest, IsKeptAsideWithOneLineAndTheStoreStartsEmpty) {
  const FileCase& c = GetParam();
  const std::string file = (temp.path() / "prefs.json").string();
  std::ofstream(file) << c.text;
  Preferences p;
  // Open doesn't throw on a bad file; the reason is fetched through LoadError afterwards.
  p.Open(file);
  // Several cases hold a readable ID ahead of the bad part, so this shows that nothing from a
  // refused file is kept.
  EXPECT_FALSE(p.HasKey("ID"));
  const std::string& m = p.LoadError();
  EXPECT_NE(m.find(file + ": "), std::string::npos) << m.substr(0, 300);
  for (const std::string& w : c.wants) EXPECT_NE(m.find(w), std::string::npos) << m.substr(0, 300);
  ExpectShortClearLine(m);
  // The file set aside must match the original text byte for byte.
  EXPECT_EQ(*ReadTextFile(file + ".bad"), c.text) << "nothing is lost";
}

// 1e300 is too large for a float, and 1099511627776 is 2 to the 40th, too large for a 32-bit int.
// The deep case never closes its brackets, so the depth limit has to trip before the reader
// reaches the end and reports that instead.
INSTANTIATE_TEST_SUITE_P(
    Files, HostilePreferencesTest,
    ::testing::Values(FileCase{"overflow", R"({"ID":"abc","n":1e999})", {"out of range"}},
                      FileCase{"beyond_float", R"({"ID":"abc","n":1e300})", {"\"n\""}},
                      FileCase{"beyond_int", R"({"ID":"abc","n":1099511627776})", {"\"n\""}},
                      FileCase{"deep", std::string(20000, '['), {"nested deeper than"}},
                      FileCase{"huge_bad_token", R"({"ID": )" + kHugeToken, {"byte"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostileScriptTest, ABadTokenIsQuotedShort) {
  // The oversized token takes the first, second and third place on the line in turn, so each step
  // of reading a line has to shorten what it quotes.
  for (const std::string& text :
       {kHugeToken + " tap\n", "1 " + kHugeToken + "\n", "1 tap " + kHugeToken + "\n"}) {
    const std::string m = ErrorOf([&] { ParseScript(text, "s"); });
    EXPECT_EQ(m.rfind("s:1: ", 0), 0u) << m.substr(0, 300);
    EXPECT_NE(m.find(std::string(80, 'x') + "...\""), std::string::npos) << m.substr(0, 300);
    ExpectShortClearLine(m);
  }
}

}  // namespace
}  // namespace rebound
