// The preference store: what it keeps between launches, and its damaged files: each one is kept,
// none is ever written over, and a hostile one is refused in one short line.
#include "engine/platform/Preferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "support/HostileInput.h"
#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

using testing::ExpectShortClearLine;
using testing::FileCase;
using testing::kHugeToken;

TEST(Preferences, PersistAndADamagedFileIsKeptAside) {
  const testing::TempFolder dir("rebound-prefs");
  const std::string path = (dir.path() / "prefs.json").string();
  {
    // This store goes out of scope before the second one opens the file, so the values read below
    // come from disk and not from memory.
    Preferences p;
    p.Open(path);
    p.SetString("ID", "abc");
    p.SetInt("runs", 3);
  }
  Preferences again;
  again.Open(path);
  EXPECT_EQ(again.GetString("ID"), "abc");
  EXPECT_EQ(again.GetInt("runs"), 3);
  EXPECT_EQ(again.GetInt("ID", -1), -1) << "a value of another type gives the default";

  // The temporary stream closes at the end of this statement, so the text is in the file before
  // Open reads it.
  std::ofstream(path) << "{broken";
  Preferences damaged;
  damaged.Open(path);
  EXPECT_FALSE(damaged.HasKey("ID"));
  EXPECT_FALSE(damaged.LoadError().empty());
  EXPECT_EQ(*ReadTextFile(path + ".bad"), "{broken") << "the damaged file is kept, not deleted";
}

TEST(Preferences, EveryDamagedFileIsKeptAsideAndNoneReplacesAnother) {
  const testing::TempFolder dir("rebound-prefs");
  const std::string path = (dir.path() / "prefs.json").string();
  // The first text is cut-off JSON; the second parses but is an array rather than an object, and
  // is refused as well. On the second pass the .bad name is already taken, so that file goes to
  // .bad2.
  for (const char* damaged : {"{first", "[\"second\"]"}) {
    WriteFileAtomic(path, damaged);
    Preferences p;
    p.Open(path);
    EXPECT_NE(p.LoadError().find("kept as"), std::string::npos) << p.LoadError();
    p.SetString("ID", "new");  // the fresh store writes its own file
  }
  EXPECT_EQ(*ReadTextFile(path + ".bad"), "{first");
  EXPECT_EQ(*ReadTextFile(path + ".bad2"), "[\"second\"]");
  // Reads what the second store wrote, showing that setting a damaged file aside does not stop
  // later saving.
  Preferences again;
  again.Open(path);
  EXPECT_EQ(again.GetString("ID"), "new");
}

// A crash between the write and the rename leaves the store's temporary beside its file; opening
// the store removes its own and nobody else's.
TEST(Preferences, OpeningRemovesTheTemporariesOfAnInterruptedWrite) {
  const testing::TempFolder dir("rebound-prefs");
  const std::string path = (dir.path() / "prefs.json").string();
  WriteFileAtomic(path, R"({"ID": "kept"})");
  const std::vector<std::string> stale = {"prefs.json.tmp.Ab12Cd", "prefs.json.tmp.zz9Q0x"};
  // Near misses: no suffix after .tmp, another file's temporary, a set-aside copy and an unrelated
  // file. Each holds its own name as text, so the final loop also detects changed contents.
  const std::vector<std::string> others = {"prefs.json.tmp", "GameInfo.dat.tmp.Ab12Cd", "prefs.json.bad",
                                           "notes.txt"};
  for (const auto& name : stale) WriteFileAtomic((dir.path() / name).string(), "{\"ID\": \"ha");
  for (const auto& name : others) WriteFileAtomic((dir.path() / name).string(), name);

  Preferences p;
  p.Open(path);
  EXPECT_EQ(p.GetString("ID"), "kept");
  EXPECT_EQ(p.LoadError(), "");
  for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir.path() / name)) << name;
  for (const auto& name : others) EXPECT_EQ(*ReadTextFile((dir.path() / name).string()), name);
}

class HostilePreferencesTest : public ::testing::TestWithParam<FileCase> {
 protected:
  // A new folder for each case, so no earlier .bad exists and the expected name needs no number.
  testing::TempFolder temp{"rebound-prefs"};
};

TEST_P(HostilePreferencesTest, IsKeptAsideWithOneLineAndTheStoreStartsEmpty) {
  const FileCase& c = GetParam();
  const std::string file = (temp.path() / "prefs.json").string();
  std::ofstream(file) << c.text;
  Preferences p;
  p.Open(file);
  // Three of the cases hold a valid ID beside the bad value; it is dropped too, as nothing of a
  // refused file is loaded.
  EXPECT_FALSE(p.HasKey("ID"));
  const std::string& m = p.LoadError();
  EXPECT_NE(m.find(file + ": "), std::string::npos) << m.substr(0, 300);
  for (const std::string& w : c.wants) EXPECT_NE(m.find(w), std::string::npos) << m.substr(0, 300);
  ExpectShortClearLine(m);
  EXPECT_EQ(*ReadTextFile(file + ".bad"), c.text) << "nothing is lost";
}

// 1e999 is beyond a double (about 1.8e308), so reading the number itself fails. 1e300 fits a
// double but not a float (about 3.4e38), and 1099511627776 is 2^40, beyond a 32-bit int; both are
// well-formed JSON, so the error must name the key n.
INSTANTIATE_TEST_SUITE_P(
    Files, HostilePreferencesTest,
    ::testing::Values(FileCase{"overflow", R"({"ID":"abc","n":1e999})", {"out of range"}},
                      FileCase{"beyond_float", R"({"ID":"abc","n":1e300})", {"\"n\""}},
                      FileCase{"beyond_int", R"({"ID":"abc","n":1099511627776})", {"\"n\""}},
                      FileCase{"deep", std::string(20000, '['), {"nested deeper than"}},
                      FileCase{"huge_bad_token", R"({"ID": )" + kHugeToken, {"byte"}}),
    testing::CaseName());

}  // namespace
}  // namespace rebound
