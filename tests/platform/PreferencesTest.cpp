// The preference store's damaged files: each one is kept, none is ever written over.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"

namespace rebound {
namespace {
namespace fs = std::filesystem;

TEST(Preferences, EveryDamagedFileIsKeptAsideAndNoneReplacesAnother) {
  const fs::path dir = fs::temp_directory_path() / "rebound-prefs-damaged";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "prefs.json").string();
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
  fs::remove_all(dir);
}

}  // namespace
}  // namespace rebound
