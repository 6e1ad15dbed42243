// The cloud save through the title screen's controls, with a Play Games test double: the write
// chain from the confirmed "SAVE THE DATA?", the read chain from the chooser, every failure's
// message, and the loading cover over all of it.
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/Files.h"
#include "engine/platform/Nrbf.h"
#include "game/GameApp.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/data/DataManager.h"
#include "game/social/SocialManager.h"
#include "game/ui/UIManager.h"
#include "support/GameFixture.h"
#include "support/PlayGamesDouble.h"
#include "support/SaveKeyForTests.h"

using game::GameManager;
using game::LoadingScreenManager;
using game::SocialManager;
using rebound::PlayGamesDouble;
using Status = rebound::PlayGamesClient::Status;
using SelectStatus = rebound::PlayGamesClient::SelectStatus;

namespace {

using game::testing::GameTest;
using Mode = GameManager::ModeStates;

// These tests drive the cloud save and load through the title screen's buttons, against a Play
// Games double that records requests, keeps the stored bytes and answers with whatever status a
// test sets. A test signs in, prepares the double and the local save file, clicks through
// CloudSave() or CloudLoad(), then compares log, trace, cover, save file and title screen entries
// with what it noted before. The double has to be set up before the click. Frames have to run
// after it, because the requests form a chain in which one answer leads to the next request.
class CloudSaveTest : public GameTest {
 protected:
  CloudSaveTest()
      : GameTest(1234, [this](const std::string&) {
          ctx.services.playGames = std::make_unique<PlayGamesDouble>(ctx.mainThread);
        }) {}

  // The cast is unchecked and holds only while the client installed by the constructor is still in
  // ctx.services.
  PlayGamesDouble& games() { return static_cast<PlayGamesDouble&>(*ctx.services.playGames); }
  game::DataManager& data() { return *game::DataManager::Instance(); }
  bool Covering() { return LoadingScreenManager::Instance()->IsCovering(); }
  std::string SavePath() const { return ctx.dataFolder + "/GameInfo.dat"; }
  // Tests compare two of these to show that the file was left alone. Comparing optionals also
  // covers the case with no file at all.
  std::optional<std::string> SaveFile() const { return rebound::ReadTextFile(SavePath()); }

  void SignIn(bool on) { games().SetSignedIn(on); }
  // A run that ends with `score` points, back to the title screen: the score board saves it.
  void PlayRun(int score) {
    // Works only from the title screen, where button_start is. It ends there too, so runs can
    // follow one another.
    Click("button_start");
    gm().AddScore(score);
    gm().GameOver();
    Frames(1);
    Click("button_goMain");
    // A fatal assertion leaves only this helper, not the test that called it, so it stands last.
    ASSERT_EQ(gm().CurrentModeState, Mode::Main);
  }
  // The first click only opens the question and the second confirms it. The frames then let the
  // open and the commit be answered. The outcome is not returned: callers read it from the trace,
  // the log or the double.
  void CloudSave() {
    Click("button_cloudSave");
    Click("button_selectionYes");
    Frames(4);
  }
  void CloudLoad() {
    Click("button_cloudLoad");
    Frames(5);  // chooser, open, read, then the scene switch
  }
  // Used as a difference: one more entry than before the load means that the title screen was
  // started again, an equal count that it was left running.
  int MainEntries() const { return ModeEntries("Main"); }
  static std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }
  // The cloud holds only the string inside the save file, so a file has to be unwrapped before it
  // is compared with, or put into, the double's storedData.
  static std::string Payload(const std::string& file) { return rebound::nrbf::ReadStringStream(file); }
};

// ---- every failure ends in the error handler with the cover down ----

class CloudFailureTest;

// One way for a save or load to fail, and what must be seen afterwards. The handler takes a class
// that is only declared so far, which is enough here because the lambdas that use it come after
// its definition.
struct FailureCase {
  const char* label;
  bool save;  // the confirmed "SAVE THE DATA?", else the load button
  std::function<void(CloudFailureTest&)> arrange;
  // Matched letter for letter after "ErrorCallback :: ", so the spaces at either end of a message
  // count.
  const char* message;
  bool coverWasRaised;  // the request got as far as the service
  const char* toast;    // what the player is told
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.label; }

// The table's lambdas are not members of the fixture, so the helpers they call are made public
// here.
class CloudFailureTest : public CloudSaveTest, public ::testing::WithParamInterface<FailureCase> {
 public:
  using CloudSaveTest::games;
  using CloudSaveTest::SavePath;
  using CloudSaveTest::SignIn;
};

constexpr const char* kSaveFailed = "Cloud Save Failed !";
constexpr const char* kLoadFailed = "Cloud Load Failed !";
constexpr const char* kSignedOut = "Not Loggied In";

// The rows follow the request through its stages: chooser, sign-in, open, local file, commit,
// read. The cover is expected only in rows that get as far as opening the saved game, so the
// chooser and signed-out rows have false there.
const FailureCase kFailures[] = {
    {"ChooserError", false, [](CloudFailureTest& t) { t.games().chooserResult = SelectStatus::TimeoutError; },
     " OnSavedGameSelected Error :: TimeoutError", false, kLoadFailed},
    {"ChooserSignedOut", false,
     [](CloudFailureTest& t) {
       // Signing out does not change what the double's chooser answers, so the error is set as
       // well. LoadSignedOut leaves the chooser alone and so reaches the game's own check, with a
       // different message but the same toast.
       t.SignIn(false);
       t.games().chooserResult = SelectStatus::AuthenticationError;  // as the service's chooser answers
     },
     " OnSavedGameSelected Error :: AuthenticationError", false, kSignedOut},
    {"SaveSignedOut", true, [](CloudFailureTest& t) { t.SignIn(false); }, " Not Logged in ", false,
     kSignedOut},
    {"LoadSignedOut", false, [](CloudFailureTest& t) { t.SignIn(false); }, " Not Logged in ", false,
     kSignedOut},
    {"OpenToSaveFailed", true, [](CloudFailureTest& t) { t.games().openStatus = Status::InternalError; },
     " Saved Game Opened To Save ... Error :: InternalError", true, kSaveFailed},
    {"LocalSaveMissing", true, [](CloudFailureTest& t) { std::remove(t.SavePath().c_str()); },
     " Saved Data is Empty ::  ", true, kSaveFailed},
    {"LocalSaveTooLarge", true,
     [](CloudFailureTest& t) {
       // The framing is that of a real save file, so this row is about size: 70000 characters are
       // more than the save chain accepts, and it ends with the same message as a missing file.
       rebound::WriteFileAtomic(t.SavePath(), rebound::nrbf::WriteStringStream(std::string(70000, 'A')));
     },
     " Saved Data is Empty ::  ", true, kSaveFailed},
    {"WriteFailed", true, [](CloudFailureTest& t) { t.games().commitStatus = Status::TimeoutError; },
     " Saved Game Written ... Error ::  TimeoutError", true, kSaveFailed},
    {"OpenToReadFailed", false,
     [](CloudFailureTest& t) { t.games().openStatus = Status::AuthenticationError; },
     " Saved Game Opened To Read ... Error ::  AuthenticationError", true, kLoadFailed},
    {"ReadFailed", false, [](CloudFailureTest& t) { t.games().readStatus = Status::BadInputError; },
     " Saved Game Data Read ... Error :: BadInputError", true, kLoadFailed},
};

TEST_P(CloudFailureTest, TheMessageReachesTheErrorHandlerWithTheCoverDownAndThePlayerIsTold) {
  const FailureCase& c = GetParam();
  SignIn(true);
  games().storedData = Bytes("cloud text that must never be read");
  // Runs after the sign-in and the stored text, so a row can override both, and before the
  // snapshots below, so a file that a row removes or replaces does not count as touched by the
  // request.
  c.arrange(*this);
  const std::optional<std::string> before = SaveFile();
  const int mainEntries = MainEntries();
  const int toasts = Count("toast");
  ctx.log.ClearCaptured();
  if (c.save) {
    CloudSave();
  } else {
    CloudLoad();
  }
  EXPECT_TRUE(LogHas(std::string("ErrorCallback :: ") + c.message));
  EXPECT_TRUE(TraceHas(std::string("\"event\":\"cloud\",\"op\":\"") + (c.save ? "save" : "load") +
                       "\",\"result\":\"" + c.message + "\""));
  EXPECT_FALSE(Covering());
  // Covering() knows only the present, so the trace is asked whether the cover was ever up.
  // OpenToSaveFailed must have raised and lowered it, SaveSignedOut must not have raised it.
  EXPECT_EQ(TraceHas("\"event\":\"cover\",\"on\":true"), c.coverWasRaised);
  EXPECT_EQ(SaveFile(), before) << "the local save file is untouched";
  EXPECT_EQ(MainEntries(), mainEntries) << "the title screen stays as it was";
  // Exactly one outcome: a failure must not be followed by a second result from a later stage of
  // the chain.
  EXPECT_EQ(Count("cloud"), 1);
  EXPECT_EQ(Count("toast"), toasts + 1);
  EXPECT_TRUE(TraceHas(std::string(R"("event":"toast","text":")") + c.toast + "\""));
  Click("button_start");
  EXPECT_EQ(gm().CurrentModeState, Mode::GamePlay) << "nothing is left covered";
}

// The label becomes the end of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryMessage, CloudFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.label);
                         });

// ---- the chooser ----

TEST_F(CloudSaveTest, ClosingTheChooserChangesNothing) {
  SignIn(true);
  games().chooserResult = SelectStatus::Closed;
  games().storedData = Bytes("cloud text");
  const std::optional<std::string> before = SaveFile();
  const int mainEntries = MainEntries();
  games().calls.clear();  // the boot's Configure
  CloudLoad();
  // The whole list is compared, so an OpenSavedGame after the closed chooser would fail here.
  EXPECT_EQ(games().calls, std::vector<std::string>{"ShowSelectSavedGameUI Select slot to load "});
  EXPECT_EQ(Count("cover"), 0);
  EXPECT_EQ(Count("cloud"), 0);
  EXPECT_EQ(Count("toast"), 0) << "the player closed it: nothing to tell";
  EXPECT_FALSE(LogHas("ErrorCallback"));
  EXPECT_EQ(SaveFile(), before);
  EXPECT_EQ(MainEntries(), mainEntries);
}

TEST_F(CloudSaveTest, EitherChooserOpensTheOneSavedGameWhateverEntryIsPicked) {
  struct Direction {
    bool saving;
    const char* title;
    const char* last;  // the request that ends the chain
  };
  // Both directions run in one game, so the recorded calls and policies are cleared at the start
  // of each pass.
  for (const Direction d : {Direction{true, "Select slot to save ", "CommitSavedGame ZandleSavedData"},
                            Direction{false, "Select slot to load ", "ReadSavedGame ZandleSavedData"}}) {
    SCOPED_TRACE(d.title);
    SignIn(true);
    games().calls.clear();
    games().openPolicies.clear();
    // The entry offered has another name than the slot the game uses. The expected calls below
    // still open ZandleSavedData, which shows that the picked name is ignored.
    games().stored = {"Another slot", "picked by the player", 10, 0, true};
    // The current save's own text is stored, so the load pass has something it can decode.
    games().storedData = Bytes(Payload(*SaveFile()));
    if (d.saving) {
      SocialManager::Instance().ShowSelectUI(true);  // no control opens the save chooser
      Frames(4);
    } else {
      CloudLoad();
    }
    EXPECT_EQ(games().lastChooser.title, d.title);
    EXPECT_EQ(games().lastChooser.maxEntries, 2);
    EXPECT_FALSE(games().lastChooser.allowCreate);
    EXPECT_EQ(games().lastChooser.allowDelete, d.saving) << "deleting only in save mode";
    EXPECT_EQ(games().calls, (std::vector<std::string>{std::string("ShowSelectSavedGameUI ") + d.title,
                                                       "OpenSavedGame ZandleSavedData", d.last}));
    // The service settles a conflict between two devices' copies by the policy asked for here:
    // the longest played time, not the most recent save.
    EXPECT_EQ(games().openPolicies, std::vector<rebound::PlayGamesClient::ConflictPolicy>{
                                        rebound::PlayGamesClient::ConflictPolicy::LongestPlaytime});
    EXPECT_FALSE(Covering());
    Frames(2);
  }
}

// ---- load ----

TEST_F(CloudSaveTest, AnEmptySavedGameWritesNothingAndStillRestartsMain) {
  SignIn(true);
  games().storedData.clear();
  const std::optional<std::string> before = SaveFile();
  // Without a file at the start, the comparison below would hold for two missing files and prove
  // nothing.
  ASSERT_TRUE(before);
  const int mainEntries = MainEntries();
  CloudLoad();
  EXPECT_TRUE(LogHas(" LoadSuccess ... but, Saved Data Empty "));
  EXPECT_EQ(SaveFile(), before);
  EXPECT_TRUE(TraceHas("\"event\":\"cover\",\"on\":true"));
  EXPECT_FALSE(Covering());
  // An empty saved game counts as a load that succeeded, so the scene restarts. A refused text, in
  // the next test, restarts nothing.
  EXPECT_EQ(MainEntries(), mainEntries + 1) << "the main scene started again";
  EXPECT_EQ(gm().CurrentModeState, Mode::Main);
}

TEST_F(CloudSaveTest, ALoadedTextThatDoesNotDecodeIsRefused) {
  SignIn(true);
  // Gives the save a best score of 12, so a refused text that got into the file or the running
  // game would show.
  PlayRun(12);
  const std::optional<std::string> before = SaveFile();
  const int mainEntries = MainEntries();
  for (const char* bad : {"not base64 at all!", "QUJDREVGR0g="}) {
    SCOPED_TRACE(bad);
    ctx.log.ClearCaptured();
    games().storedData = Bytes(bad);
    CloudLoad();
    EXPECT_TRUE(LogHas(std::string("ErrorCallback :: ") + game::DataManager::kLoadedDataRefused));
    EXPECT_FALSE(Covering());
    EXPECT_EQ(SaveFile(), before);
    EXPECT_EQ(data().TopScore, 12);
    EXPECT_EQ(MainEntries(), mainEntries) << "a refused load restarts nothing";
  }
}

// The game started again on `folder` inside the running test, as the next launch would start.
struct NextStart : rebound::testing::Session {
  // Uses the same data folder as the running test, so it reads the very file the load has just
  // written. While it lives, DataManager::Instance() is read as the new game's, so it must be gone
  // before the test turns to its own game again.
  explicit NextStart(const std::string& folder) : Session(nullptr, folder) {
    AddAssetRoots();
    game::InstallGame(ctx);
    game::StartGame(ctx, game::FirstScene::Main);
    Frames(1);
  }
};

TEST_F(CloudSaveTest, ALoadedTextMakesTheSaveFileOnlyWhenTheNextStartWouldReadIt) {
  SignIn(true);
  PlayRun(12);
  const game::SaveKey key{std::string(game::kDefaultAesKey), std::string(game::kDefaultAesIV)};
  // A valid record whose file is larger than a save may be: 60 KB of device id.
  std::string big =
      game::EncryptToBase64(R"({"TopScore":99,"DeviceID":")" + std::string(60000, 'd') + "\"}", key);
  // A record whose file is exactly as large as a save may be (white space around the text is
  // the reader's to trim).
  std::string atCap = game::EncryptToBase64(R"({"TopScore":77})", key);
  while (rebound::nrbf::WriteStringStream(atCap).size() < rebound::kSaveFileCap) atCap += ' ';
  // The padding loop stops at the first size that is not below the cap. One space normally adds
  // one byte, but two where the string's length prefix grows, so hitting the cap exactly has to be
  // checked.
  ASSERT_EQ(rebound::nrbf::WriteStringStream(atCap).size(), rebound::kSaveFileCap);
  struct Case {
    const char* name;
    const std::string& text;
    bool loads;
    int topScore;
  };
  // The refused text goes first, while the best score is still the 12 of the run. After the second
  // pass it is 77.
  for (const Case& c :
       {Case{"larger than a save", big, false, 12}, Case{"as large as a save", atCap, true, 77}}) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> before = SaveFile();
    const int mainEntries = MainEntries();
    ctx.log.ClearCaptured();
    games().storedData = Bytes(c.text);
    CloudLoad();
    EXPECT_EQ(TraceHas(R"("event":"cloud","op":"load","result":"ok")"), c.loads);
    EXPECT_EQ(MainEntries(), mainEntries + (c.loads ? 1 : 0));
    EXPECT_FALSE(Covering());
    EXPECT_EQ(data().TopScore, c.topScore);
    if (!c.loads) {
      // The words after the refusal matter here, since texts that do not decode are refused with
      // the same beginning.
      EXPECT_TRUE(
          LogHas(std::string("ErrorCallback :: ") + game::DataManager::kLoadedDataRefused + "save file: "));
      EXPECT_EQ(SaveFile(), before) << "the local save stays as it was";
    }
    // Declared inside the loop, so this second game ends before the next pass uses the first one.
    NextStart next(ctx.dataFolder);
    EXPECT_EQ(next.Count("save_unreadable"), 0) << "the next start reads the save";
    EXPECT_EQ(game::DataManager::Instance()->TopScore, c.topScore);
  }
}

// ---- save, then load ----

TEST_F(CloudSaveTest, SaveThenLoadRestoresTheSaveFileByteForByteAndTheBestScore) {
  SignIn(true);
  PlayRun(42);
  const std::string atSave = *SaveFile();

  // Held answers arrive only through Release(), so the cover can be seen while a request is open.
  // The loop below runs a frame after each release, because an answer may bring the next request,
  // and ends when nothing is waiting.
  games().hold = true;  // the service takes its time
  Click("button_cloudSave");
  Click("button_selectionYes");
  EXPECT_TRUE(Covering()) << "the confirmed save runs under the cover";
  while (games().Release() > 0) Frames(1);
  Frames(1);
  games().hold = false;
  EXPECT_FALSE(Covering()) << "a successful save lowers the cover as well";
  EXPECT_TRUE(TraceHas("\"event\":\"cloud\",\"op\":\"save\",\"result\":\"ok\""));
  EXPECT_EQ(Count("toast"), 1);
  EXPECT_TRUE(TraceHas(R"("event":"toast","text":"Cloud Save Complete !")"))
      << "the player is told it worked";
  EXPECT_EQ(games().storedData, Bytes(Payload(atSave))) << "the file's one string, without its framing";
  EXPECT_TRUE(data().CloudSaveSuccesed);

  PlayRun(99);
  // The local file has to differ from the cloud's copy, or the load would have nothing to restore.
  ASSERT_NE(*SaveFile(), atSave);
  ASSERT_EQ(data().TopScore, 99);

  const int mainEntries = MainEntries();
  CloudLoad();
  EXPECT_TRUE(TraceHas("\"event\":\"cloud\",\"op\":\"load\",\"result\":\"ok\""));
  EXPECT_EQ(*SaveFile(), atSave) << "byte for byte";
  EXPECT_EQ(MainEntries(), mainEntries + 1);
  EXPECT_FALSE(Covering());
  EXPECT_EQ(Count("toast"), 1) << "a load that worked shows itself: the title screen starts again";
  // The loaded 42 replaces the higher 99: a load takes the cloud's record as it is and does not
  // keep the better score.
  EXPECT_EQ(data().TopScore, 42) << "the running game holds the loaded record";
  EXPECT_EQ(game::UIManager::Instance()->label_Info_topScore()->text, "42");

  // The next local save keeps the loaded values instead of writing the old ones over them.
  PlayRun(5);
  // The run of 5 made the game save again. Had the old record stayed in memory, 99 would be back.
  EXPECT_EQ(data().TopScore, 42);
  EXPECT_EQ(game::UIManager::Instance()->label_Info_topScore()->text, "42");
  Click("button_start");
  EXPECT_EQ(game::UIManager::Instance()->label_Info_topScore()->text, "42");
}

TEST_F(CloudSaveTest, ASaveCarriesItsDateAndTimeAndTheTimeOfDayAsPlayedTime) {
  std::tm local{};
  // The fields of std::tm count years from 1900 and months from 0, so month 4 is May and the
  // description below reads 05/06/2024. The -1 for tm_isdst lets mktime work out daylight saving.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 4;
  local.tm_mday = 6;
  local.tm_hour = 14;
  local.tm_min = 30;
  local.tm_sec = 15;
  local.tm_isdst = -1;
  const auto at = game::WallClock::from_time_t(std::mktime(&local));
  // A clock that stands still, so the seconds in the description cannot move on while the frames
  // run.
  data().wallClock = [at] { return at; };
  SignIn(true);
  CloudSave();
  ASSERT_TRUE(games().stored.valid);
  EXPECT_EQ(games().stored.description, "Saved game at 05/06/2024 14:30:15");
  // Half past two and 15 seconds is 50400 + 1800 + 15 = 52215 seconds since midnight.
  EXPECT_DOUBLE_EQ(games().stored.playedSeconds, 14 * 3600 + 30 * 60 + 15);
}

// ---- a restart in the middle of a run ----

TEST_F(CloudSaveTest, ARestartStopsTheSpawnClockOfARunInProgress) {
  Click("button_start");
  Seconds(3);
  // Waves must have started falling, or their absence later would say nothing.
  ASSERT_GT(Count("wave"), 0);
  gm().ResetGame();
  Frames(2);
  ASSERT_EQ(gm().CurrentModeState, Mode::Main);
  const int waves = Count("wave");
  // Much longer than the 3 seconds in which the run produced its first wave, so a spawn clock left
  // running would show.
  Seconds(10);
  EXPECT_EQ(Count("wave"), waves) << "no waves fall on the title screen";
}

}  // namespace
