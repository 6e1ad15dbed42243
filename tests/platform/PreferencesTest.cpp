// The preference store's damaged files: each one is kept, none is ever written over.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

TEST(Preferences, EveryDamagedFileIsKeptAsideAndNoneReplacesAnother) {
  const testing::TempFolder dir("rebound-prefs");
  const std::string path = (dir.path() / "prefs.json").string();
  for (const char* damaged : {"{first", "[\"second\"]"}) {
    WriteFileAtomic(path, damaged);
    Preferences p;
    p.Open(path);
    EXPECT_NE(p.LoadError().find("kept as"), std::string::npos) << p.LoadError();
    p.SetString("ID", "new");  // the fresh store writes its own file
  }
  EXPECT_EQ(*ReadTextFile(path + ".bad"), "{first");
  EXPECT_EQ(*ReadTextFile(path + ".bad2"), "[\"second\"]");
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

}  // namespace
}  // namespace rebound
