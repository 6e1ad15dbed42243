// The random source, scripted input, settings, the preference store and atomic files.
#include <filesystem>
#include <fstream>
#include <set>

#include "TestContext.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/input/Script.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;

TEST(RandomTest, IntegerRangeExcludesTheTopAndFloatRangeIncludesBothEnds) {
  Random r(7);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 6));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(r.Range(3, 3), 3);
  for (int i = 0; i < 2000; ++i) {
    const float f = r.Range(2.0f, 4.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 4.0f);
  }
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(-1000, 1000), b.Range(-1000, 1000));
}

TEST(ScriptTest, ParsesCommandsAndRejectsABadLineWithItsNumber) {
  const auto cmds = ParseScript("# comment\n\n0.5 tap\n1 click button_start\n2 back\n2.5 down\n3 up\n", "s");
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[1].kind, ScriptCommand::Kind::Click);
  EXPECT_EQ(cmds[1].control, "button_start");

  struct Bad {
    const char* text;
    const char* message;
  };
  for (const Bad& b :
       {Bad{"0.5 tap\nsoon tap\n", "s:2: expected a game time"},
        Bad{"1 jump\n", "s:1: unknown command \"jump\""}, Bad{"1 click\n", "s:1: click needs a control name"},
        Bad{"1 tap now\n", "s:1: unexpected \"now\""},
        Bad{"2 tap\n1 tap\n", "s:2: times must not go backwards"},
        Bad{"-1 tap\n", "s:1: the time must be a non-negative number"},
        Bad{"nan tap\n", "s:1: the time must be"}, Bad{"3\n", "s:1: missing command"}}) {
    try {
      ParseScript(b.text, "s");
      ADD_FAILURE() << "accepted: " << b.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

TEST(ScriptTest, ATapBeginsOneFrameAndAHeldFingerBeginsOnlyOnce) {
  Input in;
  InputScript s(ParseScript("0.1 tap\n0.2 down\n0.5 up\n", "s"));
  std::vector<std::string> seen;
  for (int frame = 1; frame <= 40; ++frame) {
    in.BeginFrame();
    s.Feed(in, frame / 60.0);
    if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began)
      seen.push_back(std::to_string(frame));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"6", "12"}));
  EXPECT_TRUE(s.Finished());
  EXPECT_EQ(in.touchCount(), 0);
}

class FilesTest : public ::testing::Test {
 protected:
  std::string P(const char* name) const { return (dir / name).string(); }
  testing::TempFolder temp{"rebound-files"};
  fs::path dir = temp.path();
};

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
  WriteFileAtomic(P("a.txt"), "first");
  WriteFileAtomic(P("a.txt"), "second");
  EXPECT_EQ(*ReadTextFile(P("a.txt")), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  EXPECT_THROW(WriteFileAtomic(P("missing/dir/a.txt"), "x"), std::runtime_error);
}

TEST_F(FilesTest, PreferencesPersistAndADamagedFileIsKeptAside) {
  {
    Preferences p;
    p.Open(P("prefs.json"));
    p.SetString("ID", "abc");
    p.SetInt("runs", 3);
  }
  Preferences again;
  again.Open(P("prefs.json"));
  EXPECT_EQ(again.GetString("ID"), "abc");
  EXPECT_EQ(again.GetInt("runs"), 3);
  EXPECT_EQ(again.GetInt("ID", -1), -1) << "a value of another type gives the default";

  std::ofstream(P("prefs.json")) << "{broken";
  Preferences damaged;
  damaged.Open(P("prefs.json"));
  EXPECT_FALSE(damaged.HasKey("ID"));
  EXPECT_FALSE(damaged.LoadError().empty());
  EXPECT_EQ(*ReadTextFile(P("prefs.json.bad")), "{broken") << "the damaged file is kept, not deleted";
}

TEST_F(FilesTest, SettingsLayerDefaultsUserFileAndAssignmentsAndMaskSecrets) {
  Settings s;
  s.LoadDefaultsText(
      R"({"settings":{"save.aesKey":"k123","net.timeout":5,"name":"x"},"secret":["save.aesKey"]})",
      "defaults");
  std::ofstream(P("user.json")) << R"({"net.timeout": 7})";
  s.LoadOverrides(P("user.json"));
  s.LoadOverrides(P("none.json"));  // no user file is fine
  s.ApplyAssignment("name=y=z");
  EXPECT_EQ(s.GetInt("net.timeout"), 7);
  EXPECT_EQ(s.Get("name"), "y=z");
  EXPECT_EQ(s.Describe().find("k123"), std::string::npos) << "secrets never printed";
  EXPECT_NE(s.Describe().find("save.aesKey = <secret>"), std::string::npos);

  EXPECT_THROW(s.ApplyAssignment("typo=1"), std::runtime_error);
  EXPECT_THROW(s.ApplyAssignment("novalue"), std::runtime_error);
  std::ofstream(P("bad.json")) << R"({"unknown": 1})";
  EXPECT_THROW(s.LoadOverrides(P("bad.json")), std::runtime_error);
  EXPECT_THROW(s.LoadDefaultsText("[1]", "x"), std::runtime_error);

  // A mistyped secret must not come back in the error text.
  auto message = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([&] { s.ApplyAssignment("k123secret"); }).find("k123secret"), std::string::npos);
  std::ofstream(P("broken.json")) << R"({"save.aesKey": "k123secret" oops})";
  const std::string broken = message([&] { s.LoadOverrides(P("broken.json")); });
  EXPECT_NE(broken.find("not valid JSON"), std::string::npos) << broken;
  EXPECT_EQ(broken.find("k123secret"), std::string::npos) << broken;
}

}  // namespace
}  // namespace rebound
