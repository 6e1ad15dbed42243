// `rebound save decode` / `rebound save encode`.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <sstream>

#include "game/data/SaveTool.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

// Run empties both streams before each command, so out and err hold the text of the latest call
// only. A test has to read them before it calls Run again. The settings are taken from ctx at the
// moment of the call, so a key set on them in a test counts from the next Run on.
class SaveToolTest : public DataTest {
 protected:
  int Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    return RunSaveCommand(args, ctx->settings, out, err);
  }
  std::ostringstream out, err;
};

TEST_F(SaveToolTest, DecodePrintsTheRecordsJson) {
  Boot().TopScore = 17;
  dm().Save_GameInfo();
  EXPECT_EQ(Run({"save", "decode", SavePath()}), 0);
  EXPECT_EQ(out.str(), GameInfoToJson(SavedRecord()) + "\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(SaveToolTest, EncodeWritesWhatTheGameReads) {
  // "Extra" belongs to no field of the record. It must be ignored rather than refused, so the
  // record read back equals one with just the two known fields set.
  const std::string json = folder + "/in.json";
  rebound::WriteFileAtomic(
      json, "{\n  \"TopScore\": 250,\n  \"AchievementsClearListString\": \"1/1\",\n  \"Extra\": 1\n}\n");
  EXPECT_EQ(Run({"save", "encode", json, SavePath()}), 0) << err.str();
  GameInfoData want;
  want.TopScore = 250;
  want.AchievementsClearListString = "1/1";
  EXPECT_EQ(SavedRecord(), want);
  DataManager& d = Boot();
  EXPECT_EQ(d.TopScore, 250);
  // The list in the file may be shorter than the store's: "1/1" gives two entries and the store
  // fills up to five with zeros.
  EXPECT_EQ(d.AchievementsClearList, (std::vector<int32_t>{1, 1, 0, 0, 0}));
}

TEST_F(SaveToolTest, TheSettingsKeyAndIvAreUsed) {
  // The key has to be 16 bytes long. Only the key differs from the default pair here, which is
  // enough to make the file unreadable for SavedRecord.
  ctx->settings.Set("save.aesKey", "abcdefghijklmnop");
  const std::string json = folder + "/in.json";
  rebound::WriteFileAtomic(json, R"({"TopScore":1})");
  ASSERT_EQ(Run({"save", "encode", json, SavePath()}), 0);
  EXPECT_THROW(SavedRecord(), SaveFileError);  // not readable with the default key
  EXPECT_EQ(Run({"save", "decode", SavePath()}), 0);
  EXPECT_NE(out.str().find("\"TopScore\":1"), std::string::npos);
}

TEST_F(SaveToolTest, BadFilesGiveOneLineAndChangeNothing) {
  const std::string target = folder + "/keep.dat";
  rebound::WriteFileAtomic(target, "old contents");
  const std::string badJson = folder + "/bad.json", badList = folder + "/list.json",
                    garbage = folder + "/g.dat";
  rebound::WriteFileAtomic(badJson, "{\"TopScore\":");
  // This one parses as JSON; it fails later, because the list entry "a" is not a number.
  rebound::WriteFileAtomic(badList, R"({"AchievementsClearListString":"1/a"})");
  // Within a save's size as JSON, larger than a save once encrypted and framed.
  const std::string tooLarge = folder + "/large.json";
  rebound::WriteFileAtomic(tooLarge, R"({"DeviceID":")" + std::string(60000, 'd') + "\"}");
  rebound::WriteFileAtomic(garbage, "not a save file");
  const std::vector<std::vector<std::string>> cases = {
      {"save", "encode", badJson, target},  {"save", "encode", badList, target},
      {"save", "encode", tooLarge, target}, {"save", "encode", folder + "/missing.json", target},
      {"save", "decode", garbage},          {"save", "decode", folder + "/missing.dat"},
  };
  // In each case c[2] is the input file, so the one line on err must name the input, even when the
  // command was also given a target. The target is compared after every case, to catch a write
  // that began before the input was found bad.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c), 1) << c[2];
    const std::string e = err.str();
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_NE(e.find(c[2]), std::string::npos) << e;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(ReadAll(target), "old contents");
  }
  // Exit code 2 stands for a command line that is wrong in itself, here a missing path or an
  // unknown verb; 1 above stands for a file that could not be handled.
  EXPECT_EQ(Run({"save", "decode"}), 2);
  EXPECT_EQ(Run({"save", "frobnicate", "x"}), 2);
}

// OUT names something that is not a plain file: it is refused and stays what it was (a rename
// would have put a plain file where the pipe, the device or the folder was).
TEST_F(SaveToolTest, EncodeRefusesAnOutputThatIsNotARegularFile) {
  const std::string json = folder + "/in.json";
  rebound::WriteFileAtomic(json, R"({"TopScore":1})");
  const std::string fifo = folder + "/pipe", device = folder + "/null", dir = folder + "/dir";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_directories(dir);
  std::vector<std::pair<std::string, mode_t>> outs = {{fifo, S_IFIFO}, {dir, S_IFDIR}};
  // Making a device node needs privileges. Where mknod fails, the test still runs with the pipe
  // and the folder.
  if (::mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) outs.emplace_back(device, S_IFCHR);
  for (const auto& [path, type] : outs) {
    EXPECT_EQ(Run({"save", "encode", json, path}), 1) << path;
    EXPECT_NE(err.str().find(path + ": it is "), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("not a regular file"), std::string::npos) << err.str();
    struct stat st {};
    // lstat does not follow links, so a symbolic link put in place of the output would show up as
    // a changed type.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_mode & S_IFMT, type) << path;
  }
  // The refusal must also leave no temporary behind next to the output.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
}

}  // namespace
}  // namespace game::testing
