// The atomic writer against failures of the system calls it makes, injected through its seam
// (support/FaultyFileCalls.h): each failure up to the rename is an error naming the file and the
// system's reason, with the old file whole and no temporary left; the data reaches the disk before
// the rename makes it the file, and the rename before the write counts as done.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/platform/Files.h"
#include "support/FaultyFileCalls.h"
#include "support/NamedCase.h"
#include "support/ReadAll.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;
using testing::CaseName;
using testing::FaultyFileCalls;
using testing::NamedCase;
using testing::ReadAll;

bool AnyTemporary(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".tmp.") != std::string::npos) return true;
  return false;
}

struct FaultCase : NamedCase {
  const char* call;  // the call that fails
  int err;
  bool replaced;  // the new file is in place all the same (the failure came after the rename)
};

class WriterFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriterFault, FailsTheWriteNamingTheFileAndKeepsTheOldOne) {
  const FaultCase& c = GetParam();
  const testing::TempFolder dir("rebound-faults");
  const std::string file = (dir.path() / "save.dat").string();
  WriteFileAtomic(file, "the old save");
  FaultyFileCalls faults;
  faults.FailAt(c.call, c.err);
  try {
    WriteFileAtomic(file, "the new save, longer than the old one");
    ADD_FAILURE() << "the write went through with " << c.call << " failing";
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(file), std::string::npos) << what;
    EXPECT_NE(what.find(std::strerror(c.err)), std::string::npos) << what;
  }
  EXPECT_EQ(ReadAll(file), c.replaced ? "the new save, longer than the old one" : "the old save");
  EXPECT_FALSE(AnyTemporary(dir.path()));
  EXPECT_EQ(faults.CountOf("Close data"),
            faults.CountOf("MakeTemporary") - (c.call == std::string("MakeTemporary")))
      << "every descriptor opened is closed";
  EXPECT_EQ(faults.CountOf("Close folder"),
            faults.CountOf("OpenFolder") - (c.call == std::string("OpenFolder")));

  // The same write once the fault has gone goes through.
  faults.Heal();
  WriteFileAtomic(file, "the next save");
  EXPECT_EQ(ReadAll(file), "the next save");
}

INSTANTIATE_TEST_SUITE_P(Calls, WriterFault,
                         ::testing::Values(FaultCase{"temporaryNotCreated", "MakeTemporary", EROFS, false},
                                           FaultCase{"diskFull", "Write", ENOSPC, false},
                                           FaultCase{"dataNotSynced", "Fsync data", EIO, false},
                                           FaultCase{"closeReportsALostWrite", "Close data", EDQUOT, false},
                                           FaultCase{"folderNotOpened", "OpenFolder", EACCES, false},
                                           FaultCase{"renameFailed", "Rename", EIO, false},
                                           FaultCase{"folderNotSynced", "Fsync folder", EIO, true}),
                         CaseName());

// The order that makes the write atomic and durable: every byte written, then the data's fsync,
// then the rename, then the folder's fsync. Renamed before its data is on disk, a crash can leave
// the name on blocks never written; without the folder's fsync, the rename itself can be lost.
TEST(WriterOrder, TheDataIsSyncedBeforeTheRenameAndTheFolderAfterIt) {
  const testing::TempFolder dir("rebound-faults");
  const std::string file = (dir.path() / "save.dat").string();
  FaultyFileCalls calls;
  calls.maxWrite = 3;  // short writes: the writer must go on until every byte is out
  const std::string bytes = "0123456789abcdef";
  WriteFileAtomic(file, bytes);
  EXPECT_EQ(ReadAll(file), bytes);

  const int fsyncData = calls.IndexOf("Fsync data"), rename = calls.IndexOf("Rename"),
            fsyncFolder = calls.IndexOf("Fsync folder");
  ASSERT_GE(fsyncData, 0) << "the data was never synced";
  ASSERT_GE(rename, 0);
  ASSERT_GE(fsyncFolder, 0) << "the folder was never synced";
  EXPECT_EQ(calls.CountOf("Write"), 6);
  for (int i = 0; i < static_cast<int>(calls.calls.size()); ++i) {
    if (calls.calls[static_cast<size_t>(i)] == "Write") {
      EXPECT_LT(i, fsyncData) << "a write after the fsync";
    }
  }
  EXPECT_LT(fsyncData, calls.IndexOf("Close data"));
  EXPECT_LT(fsyncData, rename) << "the rename came before the data was on disk";
  EXPECT_LT(rename, fsyncFolder);
  EXPECT_LT(fsyncFolder, calls.IndexOf("Close folder"));
}

// Interrupted calls are retried, and a file system that cannot sync a folder at all (EINVAL)
// does not fail every write.
struct HarmlessCase : NamedCase {
  const char* call;
  int err;
};

class HarmlessFault : public ::testing::TestWithParam<HarmlessCase> {};

TEST_P(HarmlessFault, TheWriteGoesThrough) {
  const testing::TempFolder dir("rebound-faults");
  const std::string file = (dir.path() / "save.dat").string();
  WriteFileAtomic(file, "old");
  FaultyFileCalls faults;
  faults.FailAt(GetParam().call, GetParam().err);
  WriteFileAtomic(file, "new");
  EXPECT_EQ(ReadAll(file), "new");
  EXPECT_FALSE(AnyTemporary(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(Calls, HarmlessFault,
                         ::testing::Values(HarmlessCase{"interruptedWrite", "Write", EINTR},
                                           HarmlessCase{"folderSyncUnsupported", "Fsync folder", EINVAL}),
                         CaseName());

}  // namespace
}  // namespace rebound
