// The persistence start-up in the boot's order: the data store reads or writes the save file,
// then the sound manager applies the saved mute.
#include "data/DataFixture.h"
#include "game/audio/SoundManager.h"
#include "game/data/DataStartup.h"

namespace game::testing {
namespace {

TEST_F(DataTest, StartUpWritesTheFirstFileAndAppliesTheSavedMuteOnTheNextLaunch) {
  ctx->resources.AddRoot(REBOUND_ASSETS_DIR);
  InitializePersistence(*ctx);
  ASSERT_TRUE(rebound::FileExists(SavePath()));
  EXPECT_FALSE(SoundManager::Instance()->soundMute());
  dm().SoundMute = true;
  dm().Save_GameInfo();

  Restart();
  ctx->resources.AddRoot(REBOUND_ASSETS_DIR);
  InitializePersistence(*ctx);
  EXPECT_TRUE(dm().SoundMute);
  EXPECT_TRUE(SoundManager::Instance()->soundMute());
}

}  // namespace
}  // namespace game::testing
