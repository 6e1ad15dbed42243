// Reading files that may be hostile, and the data folder's lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/platform/Files.h"
#include "engine/platform/FolderLock.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;

// Each hostile kind, made at `path`, and what the refusal says about it.
struct Hostile {
  const char* name;
  // Returns void because the ASSERT_ macros leave a function by a plain return; a failed one ends
  // only this call, not the test.
  void (*make)(const std::string& path);
  const char* reason;
};

const Hostile kHostile[] = {
    {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
     "not a regular file (a FIFO)"},
    {"sparse 1 GB",
     [](const std::string& p) {
       const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);
       ASSERT_GE(fd, 0);
       // Sets the length without writing data: 1073741824 bytes, 1024 times the cap of 1048576
       // named in the reason.
       ASSERT_EQ(::ftruncate(fd, off_t{1} << 30), 0);
       ::close(fd);
     },
     "too large (at most 1048576 bytes)"},
    {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
     "not a regular file (a device)"},
    {"folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file (a folder)"},
};

TEST(ReadFile, EveryHostileKindIsRefusedNamingThePathAndWhy) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    const testing::TempFolder dir("rebound-read");
    const std::string path = (dir.path() / "f").string();
    h.make(path);
    // Pass 0 reads the file whole and pass 1 by lines. Both must refuse with the same text, and
    // the second before handing over a single line.
    for (int lines = 0; lines < 2; ++lines) {
      try {
        if (lines)
          ReadFileLines(path, kSettingsFileCap, [](std::string_view) { FAIL() << "no line was expected"; });
        else
          ReadFile(path, kSettingsFileCap);
        ADD_FAILURE() << "accepted";
      } catch (const std::runtime_error& e) {
        // The whole message is compared, so a link is reported under the path the caller gave, not
        // under /dev/zero.
        EXPECT_EQ(std::string(e.what()), path + ": " + h.reason);
      }
    }
    // This reader turns the same refusals into nullopt instead of throwing.
    EXPECT_EQ(ReadTextFile(path), std::nullopt);
  }
}

TEST(ReadFile, TheCapIsInclusiveAndAMissingFileIsNoError) {
  const testing::TempFolder dir("rebound-read");
  const std::string path = (dir.path() / "f").string();
  EXPECT_EQ(ReadFile(path, 10), std::nullopt);
  EXPECT_FALSE(ReadFileLines(path, 10, [](std::string_view) {}));
  // A link that leads nowhere counts as a missing file, not as a refused kind.
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "dangling");
  EXPECT_EQ(ReadFile((dir.path() / "dangling").string(), 10), std::nullopt);

  WriteFileAtomic(path, "0123456789");
  // Ten bytes pass a cap of 10 and throw with a cap of 9, in both readers.
  EXPECT_EQ(ReadFile(path, 10), "0123456789");
  EXPECT_THROW(ReadFile(path, 9), std::runtime_error);
  EXPECT_THROW(ReadFileLines(path, 9, [](std::string_view) {}), std::runtime_error);
}

TEST(ReadFileLines, GivesTheLinesGetlineWouldAcrossBlockEdges) {
  const testing::TempFolder dir("rebound-read");
  const std::string path = (dir.path() / "f").string();
  const std::string longLine(200 * 1024, 'x');  // spans several read blocks
  // A final newline adds no empty line, and a carriage return stays in its line. In the last case
  // 65535 letters put the newline at byte 65536, so "z" starts exactly on a 64 KB edge.
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\nb\r\n", {"a", "", "b\r"}},
      {"\n" + longLine + "\nend", {"", longLine, "end"}},
      {std::string(64 * 1024 - 1, 'y') + "\nz\n", {std::string(64 * 1024 - 1, 'y'), "z"}},
  };
  for (const auto& c : cases) {
    WriteFileAtomic(path, c.text);
    std::vector<std::string> got;
    // Each view is copied into its own string, so the comparison does not depend on the view
    // outliving the callback.
    EXPECT_TRUE(ReadFileLines(path, kScriptFileCap, [&](std::string_view l) { got.emplace_back(l); }));
    EXPECT_EQ(got, c.lines) << c.text.substr(0, 20);
  }
}

TEST(FolderLock, ASecondLockOnOneFolderFailsUntilTheFirstIsGone) {
  const testing::TempFolder dir("rebound-lock");
  {
    // Both locks are taken in one process, so the lock must conflict there too; a POSIX record
    // lock set through fcntl would not.
    const FolderLock first(dir.string());
    try {
      const FolderLock second(dir.string());
      ADD_FAILURE() << "a second lock was granted";
    } catch (const FolderInUse& e) {
      EXPECT_EQ(std::string(e.what()),
                "the data folder " + dir.string() + " is in use by another copy of the game");
    }
    const testing::TempFolder other("rebound-lock");
    EXPECT_NO_THROW(FolderLock{other.string()});  // other folders are not held
  }
  // The inner scope has destroyed the first lock, so this succeeds only if its destructor released
  // the folder.
  EXPECT_NO_THROW(FolderLock{dir.string()});
}

TEST(FolderLock, AFolderThatCannotHoldTheLockIsAnErrorNotAnInUse) {
  const testing::TempFolder dir("rebound-lock");
  const std::string missing = (dir.path() / "missing").string();
  // FolderInUse is caught ahead of runtime_error to keep the two outcomes apart: a missing folder
  // must not be reported as another running copy.
  try {
    const FolderLock lock(missing);
    ADD_FAILURE() << "locked a folder that does not exist";
  } catch (const FolderInUse&) {
    ADD_FAILURE() << "reported as in use";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open the lock file " + missing + "/rebound.lock"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace rebound
