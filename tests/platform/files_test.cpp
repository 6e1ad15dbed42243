// The atomic writer and the keeping aside of damaged files against what may sit at their paths:
// devices, pipes, folders and symbolic links (dangling ones too).
#include "engine/platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>

#include "support/NamedCase.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link is reported as S_IFLNK even when it dangles. A missing path gives 0, which
// equals none of the file types compared here.
mode_t TypeOf(const fs::path& p) {
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & S_IFMT;
}

// Names in `dir` that look like a temporary of the writer.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  // Looks only at direct entries, so a test with several folders has to ask about each one.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp.") != std::string::npos) found.push_back(e.path().string());
  return found;
}

struct Hostile {
  const char* name;
  // Makes the thing at `p`; false when this machine does not allow it (mknod needs root).
  std::function<bool(const fs::path& p)> make;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// object's raw bytes.
void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class NonRegularTarget : public ::testing::TestWithParam<Hostile> {};

TEST_P(NonRegularTarget, IsRefusedWithAClearErrorAndLeftAsItIs) {
  const testing::TempFolder dir("rebound-files");
  const fs::path out = dir.path() / "out";
  if (!GetParam().make(out)) GTEST_SKIP() << "cannot make " << GetParam().name << " here";
  // For link_to_fifo the type to watch is that of the pipe behind the link. The link holds the
  // full path it was made with, so the text read back can go straight to lstat.
  const fs::path real = fs::is_symlink(out) ? fs::read_symlink(out) : out;
  const mode_t before = TypeOf(real);
  try {
    WriteFileAtomic(out.string(), "replacement");
    ADD_FAILURE() << "wrote over " << GetParam().name;
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(out.string()), std::string::npos) << what;
    EXPECT_NE(what.find("not a regular file"), std::string::npos) << what;
  }
  // Had the writer renamed its temporary over the target, the type would now be S_IFREG.
  EXPECT_EQ(TypeOf(real), before);
  EXPECT_TRUE(Temporaries(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NonRegularTarget,
    ::testing::Values(Hostile{"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; }},
                      Hostile{"folder",
                              [](const fs::path& p) {
                                fs::create_directories(p / "inside");
                                return true;
                              }},
                      // The null device's numbers: harmless to write to, should the refusal ever fail.
                      Hostile{"char_device",
                              [](const fs::path& p) {
                                return ::mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
                              }},
                      Hostile{"link_to_fifo",
                              [](const fs::path& p) {
                                const fs::path fifo = p.parent_path() / "pipe";
                                if (::mkfifo(fifo.c_str(), 0644) != 0) return false;
                                fs::create_symlink(fifo, p);
                                return true;
                              }}),
    testing::CaseName());

struct LinkCase {
  const char* name;
  // Makes the link at `at` that should lead to `target`.
  std::function<void(const fs::path& at, const fs::path& target)> link;
  // When false, the link dangles and the write has to create the file it names.
  bool targetExists;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkedTarget : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkedTarget, IsWrittenThroughAndTheLinkStays) {
  const testing::TempFolder dir("rebound-files");
  fs::create_directories(dir.path() / "data");
  fs::create_directories(dir.path() / "elsewhere");
  const fs::path at = dir.path() / "data" / "GameInfo.dat";
  const fs::path target = dir.path() / "elsewhere" / "real.dat";
  if (GetParam().targetExists) WriteFileAtomic(target.string(), "old");
  GetParam().link(at, target);
  // Keeps the link's text unresolved, so the relative case compares "../elsewhere/real.dat"
  // itself. A link rebuilt with an absolute path would lead to the same file but fail the check.
  const fs::path linkText = fs::read_symlink(at);

  WriteFileAtomic(at.string(), "new");

  EXPECT_EQ(TypeOf(at), S_IFLNK);
  EXPECT_EQ(fs::read_symlink(at), linkText);
  EXPECT_EQ(TypeOf(target), S_IFREG);
  EXPECT_EQ(*ReadTextFile(target.string()), "new");
  EXPECT_TRUE(Temporaries(dir.path() / "data").empty());
  // Both folders are searched, since a temporary could be left beside the link or beside the file
  // it leads to.
  EXPECT_TRUE(Temporaries(dir.path() / "elsewhere").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedTarget,
    ::testing::Values(
        LinkCase{"absolute", [](const fs::path& at, const fs::path& t) { fs::create_symlink(t, at); }, true},
        LinkCase{"relative",
                 [](const fs::path& at, const fs::path&) { fs::create_symlink("../elsewhere/real.dat", at); },
                 true},
        LinkCase{"chain",
                 [](const fs::path& at, const fs::path& t) {
                   const fs::path middle = at.parent_path() / "middle";
                   fs::create_symlink(t, middle);
                   // Two hops: "GameInfo.dat" leads to "middle", which leads to the target. A
                   // writer following just one hop would replace "middle" and leave "old" in the
                   // target.
                   fs::create_symlink("middle", at);
                 },
                 true},
        LinkCase{"dangling", [](const fs::path& at, const fs::path& t) { fs::create_symlink(t, at); },
                 false}),
    testing::CaseName());

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
  const testing::TempFolder dir("rebound-files");
  const std::string file = (dir.path() / "a.txt").string();
  WriteFileAtomic(file, "first");
  WriteFileAtomic(file, "second");
  EXPECT_EQ(*ReadTextFile(file), "second");
  // Counts all entries of the folder, so a leftover under any name would show, not just one
  // containing ".tmp.".
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  // Missing parent folders are an error; the writer does not create them.
  EXPECT_THROW(WriteFileAtomic((dir.path() / "missing" / "dir" / "a.txt").string(), "x"), std::runtime_error);
}

TEST(Files, KeepAsideTakesNoNameALinkHoldsAndMovesALinkItself) {
  const testing::TempFolder dir("rebound-files");
  const fs::path save = dir.path() / "GameInfo.dat";
  const fs::path other = dir.path() / "other.dat";
  WriteFileAtomic(other.string(), "someone's file");
  // A check that follows links would call this name free, because nothing exists at the far end.
  // Moving the save there would then destroy the link.
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "GameInfo.dat.bad");  // dangling
  fs::create_symlink(other, dir.path() / "GameInfo.dat.bad2");

  WriteFileAtomic(save.string(), "damaged");
  // ".bad" and ".bad2" are held by links, so the first free name is ".bad3". That file stays,
  // which is why the second call below gets ".bad4".
  EXPECT_EQ(KeepAside(save.string()), save.string() + ".bad3");
  EXPECT_EQ(*ReadTextFile(save.string() + ".bad3"), "damaged");
  EXPECT_EQ(fs::read_symlink(dir.path() / "GameInfo.dat.bad"), dir.path() / "nowhere");
  EXPECT_EQ(fs::read_symlink(dir.path() / "GameInfo.dat.bad2"), other);
  EXPECT_EQ(*ReadTextFile(other.string()), "someone's file");

  // A damaged save that is a link: the link is kept aside, the file it names is not touched.
  fs::create_symlink(other, save);
  EXPECT_EQ(KeepAside(save.string()), save.string() + ".bad4");
  EXPECT_EQ(fs::read_symlink(save.string() + ".bad4"), other);
  // symlink_status does not follow links, so this proves that the name itself is gone, not merely
  // its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(save)));
  EXPECT_EQ(*ReadTextFile(other.string()), "someone's file");
}

TEST(Files, StaleTemporariesGoBesideTheFileTheWriteLandsOn) {
  const testing::TempFolder dir("rebound-files");
  fs::create_directories(dir.path() / "data");
  fs::create_directories(dir.path() / "elsewhere");
  const fs::path link = dir.path() / "data" / "prefs.json";
  // The link's text is resolved from "data", so writes land on "elsewhere/p.json". Stale
  // temporaries therefore carry the name p.json and lie in that folder.
  fs::create_symlink("../elsewhere/p.json", link);
  const fs::path there = dir.path() / "elsewhere";
  const std::vector<std::string> stale = {"p.json.tmp.Ab12Cd", "p.json.tmp.000000"};
  // Near misses of "p.json.tmp." plus six letters or digits: no suffix, seven characters, a
  // hyphen, another base name, a missing dot, and the link's own name in place of the target's.
  const std::vector<std::string> kept = {"p.json.tmp",         "p.json.tmp.Ab12Cd7", "p.json.tmp.Ab-2Cd",
                                         "x.json.tmp.Ab12Cd",  "p.json.bad",         "p.json.tmpAb12Cd",
                                         "prefs.json.tmp.Ab12"};
  for (const auto& name : stale) WriteFileAtomic((there / name).string(), "half");
  // Each file holds its own name, so the later check notices a changed or swapped file as well as
  // a deleted one.
  for (const auto& name : kept) WriteFileAtomic((there / name).string(), name);
  // "folder" and "LinkXx" both have six letters, so these two names fit the pattern. Only their
  // types, a folder and a link, keep them from being removed.
  fs::create_directories(there / "p.json.tmp.folder");
  fs::create_symlink(there / "p.json.bad", there / "p.json.tmp.LinkXx");

  // The result is empty although two files are removed, so it is not a list of what was deleted.
  EXPECT_TRUE(RemoveStaleTemporaries(link.string()).empty());
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(there / name)) << name;
  for (const auto& name : kept) EXPECT_EQ(*ReadTextFile((there / name).string()), name);
  EXPECT_TRUE(fs::is_directory(there / "p.json.tmp.folder"));
  EXPECT_EQ(TypeOf(there / "p.json.tmp.LinkXx"), S_IFLNK);
}

}  // namespace
}  // namespace rebound
