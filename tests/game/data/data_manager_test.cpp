// The data store: first launch, relaunch, counters, and unreadable save files.
#include <regex>

#include "engine/platform/Nrbf.h"
#include "support/NamedCase.h"
#include "tests/game/data/DataFixture.h"

namespace game::testing {
namespace {

// Checks what the data store writes, what it reads back and what it falls back to. Boot() runs
// Initialize, which loads GameInfo.dat or, when there is none, makes a new player and saves the
// record. Restart() drops the live managers, so values seen afterwards come from the folder.
// Initialize works once per session, which is why tests that need a special file put it in place
// before they call Boot(). A file that cannot be read is kept under another name and a new
// player's record takes its place.
TEST_F(DataTest, FirstLaunchWritesTheNewPlayersFileAtOnce) {
  Boot();
  ASSERT_TRUE(rebound::FileExists(SavePath()));
  const GameInfoData r = SavedRecord();
  const std::string id = ctx->prefs.GetString("ID");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(r.DeviceID, id);
  EXPECT_EQ(r.UserID, id);
  EXPECT_EQ(r.CurrentAdsTearNumber, 1);
  EXPECT_EQ(r.AdsVideoPercent, 100);
  EXPECT_EQ(r.AchievementsClearListString, "0/0/0/0/0");
  EXPECT_EQ(r.TotalGamePlayCnt + r.TopScore + r.TotalShowRewardAdsCount + r.TotalPlayTime, 0);
  EXPECT_FALSE(r.LoggedUser || r.SoundMute || r.FirstAdsDataLoadComplete || r.CloudSaveSuccesed);
  EXPECT_EQ(dm().GameInfoPath, SavePath());
  EXPECT_EQ(Count("save"), 1);
  // The id's shape: language-platform-hex(s)-hex(t)-hex(r), upper case, no leading zeros.
  EXPECT_TRUE(std::regex_match(
      id, std::regex("English-LinuxPlayer-[1-9A-F][0-9A-F]*-(0|[1-9A-F][0-9A-F]*)-(0|[1-9A-F][0-9A-F]*)")))
      << id;
}

TEST_F(DataTest, AnExistingPreferenceIdIsReusedForANewPlayer) {
  // Set before Boot(), since the id is chosen during Initialize; a new one is made only when the
  // preference store has none.
  ctx->prefs.SetString("ID", "Korean-Android-1-2-3");
  Boot();
  EXPECT_EQ(dm().DeviceID, "Korean-Android-1-2-3");
  EXPECT_EQ(SavedRecord().UserID, "Korean-Android-1-2-3");
}

TEST_F(DataTest, EverySavedFieldSurvivesARestartAndAppRatingCompleteDoesNot) {
  DataManager& d = Boot();
  d.LoggedUser = true;
  d.SetDeviceId("dev");
  d.SetUserId("player");
  d.TotalGamePlayCnt = 123;
  d.TopScore = 456;
  d.SoundMute = true;
  d.AppRatingComplete = true;
  d.CountryCode = "KR";
  d.CurrentAdsTearNumber = 2;
  d.AdsVideoPercent = 35;
  d.TotalShowRewardAdsCount = 9;
  d.TotalPlayTime = 77;
  // A quarter is exact in binary, so the check after the restart can ask for equality and would
  // notice a lost fraction.
  d.LastLogOutTimeStamp = 1700000000.25;
  d.FirstAdsDataLoadComplete = true;
  d.CloudSaveSuccesed = true;
  // Six entries, one more than a new player's five, so a load that cut the list to the usual
  // length would fail here.
  d.AchievementsClearList = {1, 0, 1, 0, 1, 1};
  d.Save_GameInfo();
  Restart();
  DataManager& e = Boot();
  EXPECT_TRUE(e.LoggedUser);
  EXPECT_EQ(e.DeviceID, "dev");
  EXPECT_EQ(e.UserID, "player");
  EXPECT_EQ(e.TotalGamePlayCnt, 123);
  EXPECT_EQ(e.TopScore, 456);
  EXPECT_TRUE(e.SoundMute);
  EXPECT_FALSE(e.AppRatingComplete);
  EXPECT_EQ(e.CountryCode, "KR");
  EXPECT_EQ(e.CurrentAdsTearNumber, 2);
  EXPECT_EQ(e.AdsVideoPercent, 35);
  EXPECT_EQ(e.TotalShowRewardAdsCount, 9);
  EXPECT_EQ(e.TotalPlayTime, 77);
  EXPECT_EQ(e.LastLogOutTimeStamp, 1700000000.25);
  EXPECT_TRUE(e.FirstAdsDataLoadComplete);
  EXPECT_TRUE(e.CloudSaveSuccesed);
  EXPECT_EQ(e.AchievementsClearList, (std::vector<int32_t>{1, 0, 1, 0, 1, 1}));
  // Restart() began a new session with its own trace, so the saves made before it are not counted.
  EXPECT_EQ(Count("save"), 0);  // an existing player's load writes nothing
  EXPECT_TRUE(e.LoadProblem.empty());
}

// The list text of a file, as it loads.
struct ListCase {
  // Short lists are filled with zeros up to five entries and longer ones are left as they are:
  // 1/0/0 loads as 1, 0, 0, 0, 0, while seven entries stay seven.
  const char* name;
  const char* text;
  std::vector<int32_t> list;
};
// GoogleTest finds this overload by argument type and prints the case's name in place of its raw
// bytes.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListLoadTest : public DataTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListLoadTest, LoadsThroughFixListValueCount) {
  GameInfoData r;
  r.AchievementsClearListString = GetParam().text;
  rebound::WriteFileAtomic(SavePath(), EncodeSaveFile(GameInfoToJson(r), {std::string(kDefaultAesKey),
                                                                          std::string(kDefaultAesIV)}));
  EXPECT_EQ(Boot().AchievementsClearList, GetParam().list);
}

INSTANTIATE_TEST_SUITE_P(Texts, ListLoadTest,
                         ::testing::Values(ListCase{"three", "1/0/0", {1, 0, 0, 0, 0}},
                                           ListCase{"seven", "1/2/3/4/5/6/7", {1, 2, 3, 4, 5, 6, 7}},
                                           ListCase{"empty", "", {0, 0, 0, 0, 0}}),
                         rebound::testing::CaseName());

TEST_F(DataTest, AnEmptyDecryptedRecordGetsTheRecordDefaultsNotTheNewPlayers) {
  // The file itself is well formed and only its encrypted content is empty. That counts as a
  // record with no fields, so the load succeeds with 0 and 0 where a new player would get 1 and
  // 100. A file of zero bytes is a different case and is refused as unreadable.
  rebound::WriteFileAtomic(SavePath(),
                           EncodeSaveFile("", {std::string(kDefaultAesKey), std::string(kDefaultAesIV)}));
  DataManager& d = Boot();
  EXPECT_EQ(d.CurrentAdsTearNumber, 0);
  EXPECT_EQ(d.AdsVideoPercent, 0);
  EXPECT_EQ(d.AchievementsClearList, (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(d.LoadProblem.empty());
}

TEST_F(DataTest, SetScoreCheckRatingAndPlayCount) {
  DataManager& d = Boot();
  d.TopScore = 10;
  d.SetScore(11);
  EXPECT_TRUE(d.NewRecord);
  // The comparison is strict, and NewRecord is set afresh by each call: 11 over 10 is a record,
  // while a second 11 clears the flag and leaves TopScore alone.
  d.SetScore(11);  // equal: no record
  EXPECT_FALSE(d.NewRecord);
  EXPECT_EQ(d.TopScore, 11);
  EXPECT_EQ(d.CurrentScore, 11);
  d.SetScore(3);
  EXPECT_EQ(d.TopScore, 11);
  EXPECT_EQ(d.CurrentScore, 3);

  struct Case {
    int runs;
    bool rated, offer;
  } cases[] = {{49, false, false}, {50, false, true}, {51, false, false},
               {100, false, true}, {50, true, false}, {100, true, false}};
  for (const auto& c : cases) {
    // One less than the wanted number, because AddPlayCount adds the run before the check. For 50
    // it starts at 49, and the offer appears at 50 and 100 but not at 49 or 51, nor once the
    // player has rated.
    d.TotalGamePlayCnt = c.runs - 1;
    d.AppRatingComplete = c.rated;
    d.AddPlayCount();
    EXPECT_EQ(d.CheckRatingActivity(), c.offer) << c.runs << " runs, rated " << c.rated;
  }
  // Six cases made six AddPlayCount calls. These counters are separate from TotalGamePlayCnt, so
  // overwriting the total in the loop did not disturb them.
  EXPECT_EQ(d.CurrentGamePlayCnt, 6);
  EXPECT_EQ(d.AdsInterstitialCheckCount, 6);
  EXPECT_EQ(d.AdsVideoCheckCount, 6);
  d.TotalGamePlayCnt = INT32_MAX;
  d.AddPlayCount();
  EXPECT_EQ(d.TotalGamePlayCnt, INT32_MAX);  // saturates, never wraps
}

// Unreadable files: Load_GameInfo raises a clear error and changes nothing; Initialize keeps the
// file aside, starts a new player and tells the player once.
struct BadFile {
  const char* name;
  // Gets the bytes of a valid save and returns the bad file, either by damaging those bytes or by
  // building another from scratch.
  std::function<std::string(const std::string& good)> make;
  // A part of the error text that must appear both in the exception and in LoadProblem, which
  // shows that the load failed at the intended step.
  const char* wants;
};

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

class UnreadableSaveTest : public DataTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(UnreadableSaveTest, IsKeptAsideAndTheGameStartsAsANewPlayer) {
  // A score that differs from the default, so the zeros checked later prove that nothing of this
  // player leaked into the new one.
  Boot().TopScore = 99;
  dm().Save_GameInfo();
  const std::string bad = GetParam().make(ReadAll(SavePath()));
  Restart();
  rebound::WriteFileAtomic(SavePath(), bad);

  // The store itself raises the error, with no field changed.
  DataManager& probe = dm();
  // Initialize has not run in this session, so the path it would work out is set by hand to reach
  // Load_GameInfo directly.
  probe.GameInfoPath = SavePath();
  try {
    probe.Load_GameInfo();
    ADD_FAILURE() << "loaded a " << GetParam().name << " file";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().wants), std::string::npos) << e.what();
  }
  // The load must finish decoding and checking before it assigns a field. In the bad_list case the
  // JSON holds a TopScore of 5, which must not show here because the list after it is invalid.
  EXPECT_EQ(probe.TopScore, 0);
  EXPECT_TRUE(probe.DeviceID.empty());

  // Takes back the path set by hand, so that Initialize works it out itself as on a normal launch.
  probe.GameInfoPath.clear();
  probe.Initialize();
  EXPECT_EQ(ReadAll(SavePath() + ".bad"), bad);  // kept, byte for byte
  EXPECT_EQ(probe.TopScore, 0);
  EXPECT_EQ(probe.CurrentAdsTearNumber, 1);
  EXPECT_EQ(SavedRecord().AdsVideoPercent, 100);  // the new player's file replaced it
  EXPECT_NE(probe.LoadProblem.find(GetParam().wants), std::string::npos) << probe.LoadProblem;
  EXPECT_NE(probe.LoadProblem.find("GameInfo.dat.bad"), std::string::npos);
  EXPECT_EQ(ctx->log.ErrorCount(), 1u);  // one message
  EXPECT_EQ(Count("save_unreadable"), 1);
}

std::string Patch(std::string s, size_t at, char c) {
  // Uses at(), which throws on a position outside the file, so a save shorter than expected stops
  // the test instead of writing out of bounds. The string is a copy, and the caller's good bytes
  // stay intact.
  s.at(at) = c;
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableSaveTest,
    ::testing::Values(
        BadFile{"truncated", [](const std::string& g) { return g.substr(0, g.size() - 10); }, "exceeds"},
        BadFile{"empty", [](const std::string&) { return std::string(); }, "empty"},
        BadFile{"damaged_base64", [](const std::string& g) { return Patch(g, 40, '*'); },
                "invalid character"},
        BadFile{
            "wrong_key",
            [](const std::string&) {
              return EncodeSaveFile(R"({"TopScore":5})", {"0000000000000000", std::string(kDefaultAesIV)});
            },
            "padding"},
        BadFile{"hostile_length",
                [](const std::string& g) {
                  // Keeps the first 22 bytes and puts a length after them that is far larger than
                  // what follows, so the reader has to compare it with the bytes left before using
                  // it.
                  return g.substr(0, 22) + std::string("\xff\xff\xff\xff\x07", 5) + "\x0b";
                },
                "exceeds"},
        BadFile{"not_json",
                [](const std::string&) {
                  // Encrypted with the right key, so decoding succeeds and only the JSON parser
                  // can object to the cut-off text.
                  return EncodeSaveFile("{\"TopScore\":",
                                        {std::string(kDefaultAesKey), std::string(kDefaultAesIV)});
                },
                "not JSON"},
        BadFile{"bad_list",
                [](const std::string&) {
                  return EncodeSaveFile(R"({"TopScore":5,"AchievementsClearListString":"1/x"})",
                                        {std::string(kDefaultAesKey), std::string(kDefaultAesIV)});
                },
                "not an int32"}),
    rebound::testing::CaseName());

TEST_F(DataTest, ASecondUnreadableFileDoesNotReplaceTheFirstKeptOne) {
  rebound::WriteFileAtomic(SavePath(), "first");
  Boot();
  // A new session is needed because a second Initialize in the same one would not look at the
  // file.
  Restart();
  rebound::WriteFileAtomic(SavePath(), "second");
  Boot();
  EXPECT_EQ(ReadAll(SavePath() + ".bad"), "first");
  EXPECT_EQ(ReadAll(SavePath() + ".bad2"), "second");
}

TEST_F(DataTest, ANewPlayerWhoseFirstFileCannotBeWrittenPlaysOnWithoutTheUnreadableFileMessage) {
  std::filesystem::remove_all(folder);  // neither the preference store nor the save can be written
  DataManager& d = Boot();
  EXPECT_FALSE(d.DeviceID.empty());
  EXPECT_EQ(d.UserID, d.DeviceID);
  EXPECT_EQ(ctx->prefs.GetString("ID"), d.DeviceID);  // kept in memory for this session
  EXPECT_EQ(d.CurrentAdsTearNumber, 1);
  EXPECT_EQ(d.AdsVideoPercent, 100);
  EXPECT_TRUE(d.LoadProblem.empty());
  EXPECT_EQ(Count("save_unreadable"), 0);
  EXPECT_EQ(d.GameInfoPath, SavePath());  // a later save tries again
  // With the folder back, the path kept from the failed start is enough for a plain save to store
  // the same player.
  std::filesystem::create_directories(folder);
  d.Save_GameInfo();
  EXPECT_EQ(SavedRecord().DeviceID, d.DeviceID);
}

TEST_F(DataTest, SaveWritesAtomicallyAndLeavesNoTemporaryFiles) {
  DataManager& d = Boot();
  for (int i = 0; i < 5; ++i) {
    d.TopScore = i;
    d.Save_GameInfo();
  }
  int files = 0;
  // The preference store shares the folder, so it is left out of the count; what remains must be
  // the save file alone, with no leftovers from five overwrites.
  for (const auto& e : std::filesystem::directory_iterator(folder))
    files += e.path().filename() != "prefs.json";
  EXPECT_EQ(files, 1);
  EXPECT_EQ(SavedRecord().TopScore, 4);
}

TEST_F(DataTest, InitializeRunsOnceAndNeedsADataFolder) {
  // Changed in memory only. The file still holds 0, so a second load would show up as a lost
  // score.
  Boot().TopScore = 5;
  dm().Initialize();  // a second call loads nothing
  EXPECT_EQ(dm().TopScore, 5);
  Restart();
  // Emptied after the restart and before Initialize, because Restart() sets up a session on the
  // test's folder again.
  ctx->dataFolder.clear();
  EXPECT_THROW(dm().Initialize(), std::runtime_error);
}

}  // namespace
}  // namespace game::testing
