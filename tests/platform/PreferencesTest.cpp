// The preference store's damaged files: each one is kept, none is ever written over.
#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace rebound
