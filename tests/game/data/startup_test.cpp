// The persistence start-up in the boot's order: the data store reads or writes the save file,
// then the sound manager applies the saved mute.
#include "game/GameApp.h"
#include "game/audio/SoundManager.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

class StartupTest : public DataTest {
 protected:
  void StartUp() {
    session->AddAssetRoots();
    InstallGame(*ctx);
    StartGame(*ctx);  // the boot scene's set-up runs as it loads
  }
};

TEST_F(StartupTest, StartUpWritesTheFirstFileAndAppliesTheSavedMuteOnTheNextLaunch) {
  StartUp();
  ASSERT_TRUE(rebound::FileExists(SavePath()));
  EXPECT_FALSE(SoundManager::Instance()->soundMute());
  dm().SoundMute = true;
  dm().Save_GameInfo();

  Restart();
  StartUp();
  EXPECT_TRUE(dm().SoundMute);
  EXPECT_TRUE(SoundManager::Instance()->soundMute());
}

}  // namespace
}  // namespace game::testing
