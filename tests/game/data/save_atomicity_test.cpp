// A save cut off part way leaves the old file whole. The cut is real: a child process saves under
// a file size limit smaller than a save file, with SIGXFSZ ignored, so its write stops with EFBIG
// after the first bytes, as it would on a full disk. A writer that truncated the old file and
// wrote in place would leave those first bytes as the player's save.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

// Runs `save` in a forked copy of this process with files limited to `limit` bytes; returns the
// child's exit status: 0 when the save went through, 1 when it threw, 2 when the limit was not set.
template <class Save>
int SaveInChildWithFileLimit(rlim_t limit, Save save) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit cap{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &cap) != 0) ::_exit(2);
    int status = 0;
    try {
      save();
    } catch (...) {
      status = 1;
    }
    ::_exit(status);  // no destructors, no test reports from the copy
  }
  int status = -1;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(DataTest, ASaveCutOffPartWayLeavesTheOldSaveAndNoTemporary) {
  DataManager& d = Boot();
  d.TopScore = 42;
  d.TotalGamePlayCnt = 7;
  d.Save_GameInfo();
  const GameInfoData old = SavedRecord();
  const std::string oldBytes = ReadAll(SavePath());
  ASSERT_GT(oldBytes.size(), 200u);

  const int status = SaveInChildWithFileLimit(100, [&] {
    d.TopScore = 99;
    d.TotalGamePlayCnt = 8;
    d.Save_GameInfo();
  });
  ASSERT_NE(status, 2) << "the file size limit could not be set";
  EXPECT_EQ(status, 1) << "the save went through despite the limit";

  EXPECT_EQ(ReadAll(SavePath()), oldBytes);
  EXPECT_EQ(SavedRecord(), old);
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();

  // The same save with room to write goes through: the limit, not the save, stopped it.
  EXPECT_EQ(SaveInChildWithFileLimit(1 << 20,
                                     [&] {
                                       d.TopScore = 99;
                                       d.Save_GameInfo();
                                     }),
            0);
  EXPECT_EQ(SavedRecord().TopScore, 99);
}

}  // namespace
}  // namespace game::testing
