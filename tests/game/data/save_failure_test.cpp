// Saves that cannot be written, in the running game: the player is told once per launch in the
// alert popup, every failure reaches the log, and the game plays on. Tests run as root, where
// permissions stop nothing: the data folder is replaced by a regular file instead, or one system
// call of the writer is made to fail through its seam (support/FaultyFileCalls.h).
#include <cerrno>
#include <fstream>

#include "engine/ui/Widgets.h"
#include "game/GameApp.h"
#include "game/ui/UIManager.h"
#include "support/FaultyFileCalls.h"
#include "support/NamedCase.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

class SaveFailureTest : public DataTest {
 protected:
  void StartTheGame() {
    session->AddAssetRoots();
    InstallGame(*ctx);
    StartGame(*ctx, FirstScene::Main);
    Frames(2);
    ASSERT_TRUE(UIManager::Instance()->isInitialized);
  }
  void BreakTheStorage() {
    std::filesystem::remove_all(folder);
    std::ofstream(folder) << "not a folder";
  }
  bool AlertShown() {
    const rebound::GameObject* popup = UIManager::Instance()->popup_alert();
    return popup && popup->activeSelf();
  }
  std::string AlertText() { return UIManager::Instance()->label_popup_Alert_desc()->text; }
  int SaveFailuresLogged() const {
    int n = 0;
    for (const std::string& line : session->LogLines("GameInfo.dat"))
      n += line.find("fail") != std::string::npos;
    return n;
  }
  void Click(const char* control) {
    ASSERT_TRUE(rebound::ClickControl(*ctx, control)) << control;
    Frames(1);
  }
};

TEST_F(SaveFailureTest, DuringPlayTheFirstFailureShowsTheAlertAndTheNextOnlyTheLog) {
  StartTheGame();
  ASSERT_FALSE(AlertShown());
  BreakTheStorage();

  Click("button_soundMute");  // the mute toggle saves
  EXPECT_TRUE(AlertShown());
  EXPECT_EQ(AlertText(), DataManager::kSaveFailedMessage);
  EXPECT_EQ(SaveFailuresLogged(), 1);
  EXPECT_TRUE(dm().SoundMute) << "the setting is kept in memory";
  Click("button_alertConfirm");
  ASSERT_FALSE(AlertShown());

  Click("button_soundMute");
  EXPECT_FALSE(AlertShown()) << "told once per launch";
  EXPECT_EQ(SaveFailuresLogged(), 2);
  EXPECT_FALSE(dm().SoundMute);
}

TEST_F(SaveFailureTest, AFailedFirstSaveAtBootIsToldWhenTheScreenOpensAndOnlyThen) {
  BreakTheStorage();
  StartTheGame();
  EXPECT_TRUE(AlertShown());
  EXPECT_EQ(AlertText(), DataManager::kSaveFailedMessage);
  EXPECT_FALSE(dm().DeviceID.empty()) << "the new player plays on in memory";
  Click("button_alertConfirm");

  Click("button_soundMute");
  EXPECT_FALSE(AlertShown());
  EXPECT_EQ(SaveFailuresLogged(), 2);
}

// Each system call of the save's writer failing in turn, as a failing disk would make it: the
// click's save is a failed save (the alert, the log line), the file on disk is the old save byte
// for byte, and once the disk is well again the next save goes through.
struct CallFault : rebound::testing::NamedCase {
  const char* call;
  int err;
};

class SaveCallFaultTest : public SaveFailureTest, public ::testing::WithParamInterface<CallFault> {};

TEST_P(SaveCallFaultTest, IsAFailedSaveAndTheOldFileStays) {
  StartTheGame();
  const std::string before = ReadAll(SavePath());
  ASSERT_FALSE(before.empty());
  rebound::testing::FaultyFileCalls faults;
  faults.FailAt(GetParam().call, GetParam().err);

  Click("button_soundMute");
  EXPECT_TRUE(AlertShown()) << GetParam().call << " failed and the save counted as done";
  EXPECT_EQ(SaveFailuresLogged(), 1);
  EXPECT_EQ(ReadAll(SavePath()), before);
  EXPECT_TRUE(dm().SoundMute) << "the setting is kept in memory";
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();

  faults.Heal();
  Click("button_alertConfirm");
  const int saves = Count("save");
  Click("button_soundMute");
  EXPECT_EQ(Count("save"), saves + 1);
  EXPECT_EQ(SaveFailuresLogged(), 1);
  EXPECT_FALSE(SavedRecord().SoundMute);
}

INSTANTIATE_TEST_SUITE_P(Writer, SaveCallFaultTest,
                         ::testing::Values(CallFault{"noTemporary", "MakeTemporary", ENOSPC},
                                           CallFault{"diskFull", "Write", ENOSPC},
                                           CallFault{"dataNotSynced", "Fsync data", EIO},
                                           CallFault{"closeFailed", "Close data", EIO},
                                           CallFault{"folderNotOpened", "OpenFolder", EACCES},
                                           CallFault{"renameFailed", "Rename", EIO}),
                         rebound::testing::CaseName());

}  // namespace
}  // namespace game::testing
