// The tests' and benchmarks' temporary folder: it removes what it made and nothing else, and it
// refuses loudly when it cannot make a folder of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace rebound::testing {
namespace {

namespace fs = std::filesystem;

size_t Entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(TempFolder, RemovesTheFoldersItMadeAndNothingBesideThem) {
  const TempFolder base("temp-folder-test");
  std::ofstream(base.path() / "neighbour.txt") << "kept";
  fs::create_directories(base.path() / "neighbour" / "inner");
  {
    const TempFolder a(base.path(), "t"), b(base.path(), "t");
    EXPECT_NE(a.path(), b.path());
    for (const TempFolder* t : {&a, &b}) {
      EXPECT_EQ(t->path().parent_path(), base.path());
      EXPECT_EQ(t->path().filename().string().rfind("t-", 0), 0u) << t->path();
      EXPECT_TRUE(fs::is_directory(t->path()));
    }
    fs::create_directories(a.path() / "save" / "deep");
    std::ofstream(a.path() / "save" / "deep" / "file") << "x";
    fs::remove_all(b.path());  // its owner took it away early: no error at the end
    EXPECT_EQ(Entries(base.path()), 3u);
  }
  EXPECT_EQ(Entries(base.path()), 2u);
  EXPECT_TRUE(fs::exists(base.path() / "neighbour.txt"));
  EXPECT_TRUE(fs::exists(base.path() / "neighbour" / "inner"));
}

TEST(TempFolder, ABaseThatCannotHoldAFolderThrowsAndTouchesNothing) {
  const TempFolder scratch("temp-folder-test");
  const fs::path file = scratch.path() / "plain-file";
  std::ofstream(file) << "not a folder";
  struct Case {
    const char* what;
    fs::path base;
    bool viaTmpdir;
  };
  const Case cases[] = {
      {"missing base", scratch.path() / "missing", false},
      {"base is a file", file, false},
      {"TMPDIR names a missing folder", scratch.path() / "missing", true},
      {"TMPDIR names a file", file, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<ScopedEnv> env;
    if (c.viaTmpdir) env.emplace("TMPDIR", c.base.string());
    try {
      const TempFolder t = c.viaTmpdir ? TempFolder("t") : TempFolder(c.base, "t");
      ADD_FAILURE() << "a folder was handed out: " << t.path();
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.base.string()), std::string::npos) << e.what();
    }
  }
  // Nothing was made beside the file, and the file is still there.
  EXPECT_EQ(Entries(scratch.path()), 1u);
  EXPECT_TRUE(fs::is_regular_file(file));
}

}  // namespace
}  // namespace rebound::testing
