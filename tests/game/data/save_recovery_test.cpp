// The player's history against a wrong key and against links in the data folder: nothing is
// written over, the player learns where the old file went, and it can be read back.
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "game/data/SaveTool.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOtherKey = "0123456789abcdef";  // 16 bytes, but not the file's

TEST_F(DataTest, AFileOfAnotherKeyIsKeptTheAlertSaysWhereAndTheRightKeyReadsIt) {
  Boot().TopScore = 42;
  dm().Save_GameInfo();
  const std::string history = ReadAll(SavePath());
  Restart();
  ctx->settings.Set("save.aesKey", kOtherKey);

  DataManager& d = Boot();
  EXPECT_EQ(d.TopScore, 0);
  const std::string kept = SavePath() + ".bad";
  EXPECT_EQ(ReadAll(kept), history);  // the new player's first save went beside it, not over it
  EXPECT_NE(d.LoadAlert.find(DataManager::kUnreadableMessage), std::string::npos) << d.LoadAlert;
  EXPECT_NE(d.LoadAlert.find("kept aside as " + kept), std::string::npos) << d.LoadAlert;
  EXPECT_EQ(d.LoadAlert.find(kOtherKey), std::string::npos) << "the key is shown: " << d.LoadAlert;
  EXPECT_EQ(session->LogLines(kOtherKey), std::vector<std::string>{});

  // What a person does next: decode the kept file with the key it was written with.
  std::ostringstream out, err;
  EXPECT_EQ(RunSaveCommand({"save", "decode", kept}, ctx->settings, out, err), 1);
  ctx->settings.ApplyAssignment("save.aesKey=" + std::string(kDefaultAesKey));
  out.str("");
  err.str("");
  EXPECT_EQ(RunSaveCommand({"save", "decode", kept}, ctx->settings, out, err), 0) << err.str();
  EXPECT_NE(out.str().find("\"TopScore\":42"), std::string::npos) << out.str();
}

// A save kept elsewhere through a link (a synced folder, say): read through it, written through
// it, and the link is still there for the next launch.
TEST_F(DataTest, ASymlinkedSaveIsUpdatedWhereItPointsAndTheLinkStays) {
  Boot().TopScore = 42;
  dm().Save_GameInfo();
  Stop();
  const rebound::testing::TempFolder elsewhere("rebound-synced");
  const fs::path real = elsewhere.path() / "GameInfo.dat";
  fs::rename(SavePath(), real);
  fs::create_symlink(real, SavePath());
  Launch();

  DataManager& d = Boot();
  EXPECT_EQ(d.TopScore, 42);
  d.TopScore = 50;
  d.Save_GameInfo();

  EXPECT_TRUE(fs::is_symlink(SavePath()));
  EXPECT_EQ(fs::read_symlink(SavePath()), real);
  EXPECT_EQ(SavedRecord().TopScore, 50);
  for (const fs::path& dir : {fs::path(folder), elsewhere.path()})
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

// A link that points nowhere already holds the first name for a kept file: it is neither
// replaced nor followed, and the alert names the file's real new name.
TEST_F(DataTest, ADanglingLinkAtTheKeptNameIsLeftAndTheNextNameIsTaken) {
  Stop();
  rebound::WriteFileAtomic(SavePath(), "not a save file");
  fs::create_symlink(folder + "/nowhere", SavePath() + ".bad");
  Launch();

  DataManager& d = Boot();
  EXPECT_EQ(ReadAll(SavePath() + ".bad2"), "not a save file");
  EXPECT_TRUE(fs::is_symlink(SavePath() + ".bad"));
  EXPECT_EQ(fs::read_symlink(SavePath() + ".bad"), folder + "/nowhere");
  EXPECT_FALSE(fs::exists(folder + "/nowhere"));
  EXPECT_NE(d.LoadAlert.find("kept aside as " + SavePath() + ".bad2."), std::string::npos) << d.LoadAlert;
  EXPECT_EQ(SavedRecord().AdsVideoPercent, 100);  // the new player's own file
}

}  // namespace
}  // namespace game::testing
