// The random source, scripted input, settings, the preference store and atomic files.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <typeindex>
#include <utility>

#include "TestContext.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/input/Script.h"
#include "engine/platform/Files.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

namespace fs = std::filesystem;

TEST(RandomTest, IntegerRangeExcludesTheTopAndFloatRangeIncludesBothEnds) {
  Random r(7);
  std::set<int> seen;
  // All 2000 draws go into one set, so comparing it with 0 to 5 checks two things: 6 never comes
  // out, and no lower value is left out. The fixed seed makes the result the same on each run.
  for (int i = 0; i < 2000; ++i) seen.insert(r.Range(0, 6));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
  // An empty integer range has no value below its top, so the low end comes back instead of an
  // error.
  EXPECT_EQ(r.Range(3, 3), 3);
  for (int i = 0; i < 2000; ++i) {
    // The float literals choose the float overload; integer arguments would get the one that
    // leaves out the top.
    const float f = r.Range(2.0f, 4.0f);
    ASSERT_GE(f, 2.0f);
    ASSERT_LE(f, 4.0f);
  }
  // Equal seeds must give equal sequences, call for call.
  Random a(42), b(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Range(-1000, 1000), b.Range(-1000, 1000));
}

TEST(ScriptTest, ParsesCommandsAndRejectsABadLineWithItsNumber) {
  // Seven lines give five commands: the comment and the blank line add none, so the click is at
  // index 1.
  const auto cmds = ParseScript("# comment\n\n0.5 tap\n1 click button_start\n2 back\n2.5 down\n3 up\n", "s");
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[1].kind, ScriptCommand::Kind::Click);
  EXPECT_EQ(cmds[1].control, "button_start");

  // The message is only a piece of the expected error text. It is looked for with find, so a case
  // can fix the name, line number and reason and leave the rest of the wording free.
  struct Bad {
    const char* text;
    const char* message;
  };
  // The cases with a good first line show that the number counts lines: the fault is on the
  // second, hence "s:2". A NaN time needs its own case because every ordered comparison with it is
  // false, so a plain "less than zero" test would let it through.
  for (const Bad& b :
       {Bad{"0.5 tap\nsoon tap\n", "s:2: expected a game time"},
        Bad{"1 jump\n", "s:1: unknown command \"jump\""}, Bad{"1 click\n", "s:1: click needs a control name"},
        Bad{"1 tap now\n", "s:1: unexpected \"now\""},
        Bad{"2 tap\n1 tap\n", "s:2: times must not go backwards"},
        Bad{"-1 tap\n", "s:1: the time must be a non-negative number"},
        Bad{"nan tap\n", "s:1: the time must be"}, Bad{"3\n", "s:1: missing command"}}) {
    try {
      ParseScript(b.text, "s");
      ADD_FAILURE() << "accepted: " << b.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
    }
  }
}

// A script file is read in blocks: commands and line numbers must come out as from the whole text,
// wherever a block's end cuts a line (a padded comment moves the cut through the first commands).
TEST(ScriptTest, AFileGivesWhatItsTextGivesAndItsBadLineIsNamedByFileAndNumber) {
  const testing::TempFolder dir("rebound-script");
  const std::string path = (dir.path() / "s.txt").string();
  std::string commands;
  // Quarter seconds are exact in binary and in six decimals, so the times can be compared for
  // equality. Every third command is a click, which gives lines of different lengths and a control
  // name to cut.
  for (int i = 0; i < 200; ++i)
    commands += std::to_string(i * 0.25) + (i % 3 ? " tap\n" : " click button_start\n");
  std::string text;
  // The comment line takes exactly pad bytes, so byte 65536 falls 40 down to 1 bytes into the
  // commands. The first two lines are 28 and 13 bytes long, 41 together, so the cut visits each
  // position within them, including the one between the lines.
  for (size_t pad = 64 * 1024 - 40; pad < 64 * 1024; ++pad) {
    text = "#" + std::string(pad - 2, '-') + "\n" + commands;
    WriteFileAtomic(path, text);
    const auto want = ParseScript(text, path);
    const auto got = LoadScript(path);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].time, want[i].time) << "padding " << pad << ", command " << i;
      ASSERT_EQ(got[i].kind, want[i].kind) << "padding " << pad << ", command " << i;
      ASSERT_EQ(got[i].control, want[i].control) << "padding " << pad << ", command " << i;
      ASSERT_EQ(got[i].line, want[i].line);
    }
  }
  // The text left from the last round has one comment line and 200 commands, so the added line is
  // number 202. Its time, 600, is later than the last command's 49.75, so only the word "jump" can
  // be refused.
  WriteFileAtomic(path, text + "600 jump\n");
  try {
    LoadScript(path);
    ADD_FAILURE() << "accepted a bad last line";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path + ":202: unknown command"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LoadScript(path + ".missing"), std::runtime_error);
}

TEST(ScriptTest, ATapBeginsOneFrameAndAHeldFingerBeginsOnlyOnce) {
  Input in;
  InputScript s(ParseScript("0.1 tap\n0.2 down\n0.5 up\n", "s"));
  std::vector<std::string> seen;
  // At 60 frames a second, 0.1 s is frame 6, 0.2 s is frame 12 and 0.5 s is frame 30. Forty frames
  // run past the last command, so the script can finish.
  for (int frame = 1; frame <= 40; ++frame) {
    in.BeginFrame();
    s.Feed(in, frame / 60.0);
    // The count is checked first because there may be no touch 0. From frame 13 the held finger is
    // still a touch but no longer in the Began phase, so it adds nothing.
    if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began)
      seen.push_back(std::to_string(frame));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"6", "12"}));
  EXPECT_TRUE(s.finished());
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(ScriptTest, AFingerGoesDownAndSlidesWhereTheScriptSays) {
  Input in;
  InputScript s(ParseScript("0.1 down 100 200\n0.2 move 150 250.5\n0.3 up\n", "s"));
  std::vector<std::string> seen;
  for (int frame = 1; frame <= 30; ++frame) {
    in.BeginFrame();
    s.Feed(in, frame / 60.0);
    // Frames without a finger or with a resting one are skipped, so the list holds only the frames
    // where something changed.
    if (in.touchCount() == 0 || in.GetTouch(0).phase == TouchPhase::Stationary) continue;
    const Touch& t = in.GetTouch(0);
    seen.push_back(std::to_string(frame) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
                   std::to_string(t.position.x) + "," + std::to_string(t.position.y));
  }
  // The middle number is the phase as an integer: 0 on the down frame, 1 on the move and 3 on the
  // up. The "up" command gives no position, so the finger ends where the move left it.
  EXPECT_EQ(seen, (std::vector<std::string>{"6:0@100.000000,200.000000", "12:1@150.000000,250.500000",
                                            "18:3@150.000000,250.500000"}));
  // These lines belong to recorded replays, and the plain script parser must refuse them even
  // though their form is sound.
  for (const char* replayOnly : {"0 tapped 1 1 button_start\n", "0 quit\n", "seed 1\n", "frame 0.1\n"})
    EXPECT_THROW(ParseScript(replayOnly, "s"), std::runtime_error) << replayOnly;
}

class FilesTest : public ::testing::Test {
 protected:
  std::string P(const char* name) const { return (dir / name).string(); }
  // Must stay above dir: members are initialised in the order they are declared, and dir is made
  // from temp.path().
  testing::TempFolder temp{"rebound-files"};
  fs::path dir = temp.path();
};

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
  WriteFileAtomic(P("a.txt"), "first");
  WriteFileAtomic(P("a.txt"), "second");
  EXPECT_EQ(*ReadTextFile(P("a.txt")), "second");
  // Counts the folder's entries: one means that only a.txt is left after two writes.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  // Parent folders are not created on the way; a missing one is an error.
  EXPECT_THROW(WriteFileAtomic(P("missing/dir/a.txt"), "x"), std::runtime_error);
}

TEST_F(FilesTest, PreferencesPersistAndADamagedFileIsKeptAside) {
  {
    // This store lives only in the inner block and no save is called, so what the second store
    // reads must have reached the file by the block's end.
    Preferences p;
    p.Open(P("prefs.json"));
    p.SetString("ID", "abc");
    p.SetInt("runs", 3);
  }
  Preferences again;
  again.Open(P("prefs.json"));
  EXPECT_EQ(again.GetString("ID"), "abc");
  EXPECT_EQ(again.GetInt("runs"), 3);
  EXPECT_EQ(again.GetInt("ID", -1), -1) << "a value of another type gives the default";

  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Open reads it.
  std::ofstream(P("prefs.json")) << "{broken";
  Preferences damaged;
  damaged.Open(P("prefs.json"));
  EXPECT_FALSE(damaged.HasKey("ID"));
  EXPECT_FALSE(damaged.LoadError().empty());
  EXPECT_EQ(*ReadTextFile(P("prefs.json.bad")), "{broken") << "the damaged file is kept, not deleted";
}

TEST_F(FilesTest, SettingsLayerDefaultsUserFileAndAssignmentsAndMaskSecrets) {
  Settings s;
  s.LoadDefaultsText(
      R"({"settings":{"save.aesKey":"k123","net.timeout":5,"name":"x"},"secret":["save.aesKey"]})",
      "defaults");
  std::ofstream(P("user.json")) << R"({"net.timeout": 7})";
  s.LoadOverrides(P("user.json"));
  s.LoadOverrides(P("none.json"));  // no user file is fine
  // The text is split at the first '=', so the name is "name" and the value keeps the second one:
  // "y=z".
  s.ApplyAssignment("name=y=z");
  EXPECT_EQ(s.GetInt("net.timeout"), 7);
  EXPECT_EQ(s.Get("name"), "y=z");
  EXPECT_EQ(s.Describe().find("k123"), std::string::npos) << "secrets never printed";
  EXPECT_NE(s.Describe().find("save.aesKey = <secret>"), std::string::npos);

  // An assignment can only change a key that the defaults declare, so a misspelt name fails
  // instead of adding a setting. The user file is held to the same rule below.
  EXPECT_THROW(s.ApplyAssignment("typo=1"), std::runtime_error);
  EXPECT_THROW(s.ApplyAssignment("novalue"), std::runtime_error);
  std::ofstream(P("bad.json")) << R"({"unknown": 1})";
  EXPECT_THROW(s.LoadOverrides(P("bad.json")), std::runtime_error);
  EXPECT_THROW(s.LoadDefaultsText("[1]", "x"), std::runtime_error);

  // A mistyped secret must not come back in the error text.
  auto message = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([&] { s.ApplyAssignment("k123secret"); }).find("k123secret"), std::string::npos);
  // The stray word comes right after the secret value, where a parser message that quotes the text
  // it last read would show it.
  std::ofstream(P("broken.json")) << R"({"save.aesKey": "k123secret" oops})";
  const std::string broken = message([&] { s.LoadOverrides(P("broken.json")); });
  EXPECT_NE(broken.find("not valid JSON"), std::string::npos) << broken;
  EXPECT_EQ(broken.find("k123secret"), std::string::npos) << broken;
}

TEST(MainThreadQueueTest, WorkPostedFromOtherThreadsRunsInTheFrameInOrderAndRepostsWaitAFrame) {
  Context ctx;
  ctx.log.SetEcho(false);
  Engine engine(ctx, std::make_unique<FixedClock>(60.0f));
  std::vector<int> seen;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&ctx, &seen, t] {
      // Each value carries its thread and its place: 2057 is item 57 of thread 2. Dividing by 1000
      // and taking the remainder gets them back below.
      for (int i = 0; i < 100; ++i) ctx.mainThread.Post([&seen, t, i] { seen.push_back(t * 1000 + i); });
    });
  // Joining first means all 400 items are queued before the frame runs, and from then on only this
  // thread touches the list.
  for (std::thread& th : threads) th.join();
  EXPECT_TRUE(seen.empty()) << "nothing runs on the posting threads";
  // The item posts again and then throws, so one item tests both rules: the new post must wait a
  // frame, and the exception must not lose it.
  ctx.mainThread.Post([&] {
    ctx.mainThread.Post([&] { seen.push_back(-2); });
    throw std::runtime_error("posted work failed");
  });
  engine.Frame();
  ASSERT_EQ(seen.size(), 400u) << "work posted while the queue runs waits for the next frame";
  for (int t = 0; t < 4; ++t) {  // each thread's items keep their order
    std::vector<int> mine;
    // Items of different threads may mix in any way, so the order is checked for one thread at a
    // time.
    for (int v : seen)
      if (v / 1000 == t) mine.push_back(v % 1000);
    EXPECT_EQ(mine.size(), 100u);
    EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end()));
  }
  EXPECT_EQ(ctx.log.ErrorCount(), 1u) << "an exception ends that item only";
  engine.Frame();
  EXPECT_EQ(seen.back(), -2);
}

// Lockstep: results filled on other threads, whenever they come, land at the frame their game
// time makes due, in due then taken order; a frame waits for a due ticket still unfilled.
TEST(MainThreadQueueTest, HeldTicketsLandAtTheirDueFrameWhenTheirThreadsFillThem) {
  Context ctx;
  ctx.log.SetEcho(false);
  Engine engine(ctx, std::make_unique<FixedClock>(60.0f));
  ctx.mainThread.SetLockstep(true, 0.05);  // 3 frames at 60 fps
  std::vector<std::pair<std::string, uint64_t>> landed;
  // The name is copied into the returned work because that work runs after this call has ended.
  // The frame number is read when the work runs, so it records the landing and not the filling.
  const auto work = [&](std::string name) {
    return [&landed, &ctx, name] { landed.emplace_back(name, ctx.time.frameCount); };
  };
  MainThreadQueue::Ticket slow = ctx.mainThread.Hold();   // due at frame 3, filled late
  MainThreadQueue::Ticket later = ctx.mainThread.Hold();  // filled at once, moved to 0.1 s
  engine.Frame();
  MainThreadQueue::Ticket dropped = ctx.mainThread.Hold();  // due at frame 4, never filled
  MainThreadQueue::Ticket second = ctx.mainThread.Hold();   // due at frame 4, after the dropped one
  std::thread filler([&, slow = std::move(slow), later = std::move(later), dropped = std::move(dropped),
                      second = std::move(second)]() mutable {
    // 0.1 s is 6 frames at 60 fps, so the due frame moves from 3 to 6 although this ticket is
    // filled first.
    later.Fill(work("later"), 0.1);
    second.Fill(work("second"));
    MainThreadQueue::Ticket gone = std::move(dropped);  // ends unfilled with this scope
    // The pause lets the main thread reach frame 3 while the slow ticket is still empty, so that
    // frame has to wait. The expected landings are the same whichever thread gets there first.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    slow.Fill(work("slow"));
  });
  engine.Frame();
  EXPECT_TRUE(landed.empty()) << "nothing lands before it is due";
  // Frames 3 to 6. They run before the join, because joining first would fill every ticket and
  // leave nothing to wait for.
  for (int i = 0; i < 4; ++i) engine.Frame();
  filler.join();
  // The dropped ticket leaves no entry and does not hold up the second one, which is due at the
  // same frame.
  EXPECT_EQ(landed,
            (std::vector<std::pair<std::string, uint64_t>>{{"slow", 3}, {"second", 4}, {"later", 6}}));

  // With no latency a ticket is due at the next frame; one taken by released work waits a frame.
  ctx.mainThread.SetLockstep(true, 0);
  landed.clear();
  // Six frames have run, so this ticket is due at frame 7. The inner one is taken and filled
  // during frame 7 and lands at frame 8.
  MainThreadQueue::Ticket outer = ctx.mainThread.Hold();
  outer.Fill([&] {
    landed.emplace_back("outer", ctx.time.frameCount);
    ctx.mainThread.Hold().Fill(work("inner"));
  });
  engine.Frame();
  engine.Frame();
  EXPECT_EQ(landed, (std::vector<std::pair<std::string, uint64_t>>{{"outer", 7}, {"inner", 8}}));
}

TEST(NullServicesTest, EveryRequestFailsLaterOnTheMainThreadAndNeverInsideTheCall) {
  Context ctx;
  Engine engine(ctx, std::make_unique<FixedClock>(60.0f));
  std::vector<std::string> results;
  // Each callback writes a text for success as well as for failure, so a wrong outcome shows up in
  // the list instead of going missing.
  ctx.services.playGames->Authenticate(
      [&](bool ok) { results.push_back(ok ? "signed in" : "sign-in failed"); });
  ctx.services.playGames->ReportScore(10, "board",
                                      [&](bool ok) { results.push_back(ok ? "posted" : "not posted"); });
  ctx.services.playGames->OpenSavedGame(
      "save", PlayGamesClient::ConflictPolicy::LongestPlaytime,
      [&](PlayGamesClient::Status s, const PlayGamesClient::SavedGame&) {
        results.push_back(s == PlayGamesClient::Status::Success ? "opened" : "not opened");
      });
  auto banner = ctx.services.ads.admob->CreateBannerView(
      "unit", AdMobClient::AdSize::SmartBanner, AdMobClient::AdPosition::Bottom,
      [&](AdMobClient::AdEvent e, const AdMobClient::EventArgs& a) {
        results.push_back(e == AdMobClient::AdEvent::FailedToLoad ? "ad failed: " + a.message : "ad event");
      });
  banner->LoadAd({});
  ctx.services.geoIp->Get([&](const GeoIpService::Answer& a) { results.push_back("geo-IP: " + a.error); });
  // No request has called back yet. The single frame below delivers all five failures, in the
  // order they were asked for.
  EXPECT_TRUE(results.empty());
  EXPECT_FALSE(ctx.services.playGames->isAuthenticated());
  engine.Frame();
  EXPECT_EQ(results, (std::vector<std::string>{"sign-in failed", "not posted", "not opened",
                                               "ad failed: no ad network", "geo-IP: no network"}));
}

// An empty type for each number, so the test gets many distinct type ids without writing the types
// out.
template <int N>
struct SlotTag {};

template <int... N>
std::vector<std::type_index> SlotTypes(std::integer_sequence<int, N...>) {
  return {std::type_index(typeid(SlotTag<N>))...};
}

TEST(SingletonSlotTest, SlotsAreMadeSafelyFromManyThreadsAtOnceAndStayPut) {
  Context ctx;
  const std::vector<std::type_index> types = SlotTypes(std::make_integer_sequence<int, 256>());
  // The outer vector has its full size before the threads start, so each thread appends only to
  // its own inner vector and needs no lock.
  std::vector<std::vector<SingletonSlot*>> seen(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      // Each thread visits all 256 types but starts 31 places after the one before: thread 1 at
      // 31, thread 7 at 217. The threads thus ask for different slots at once and also meet slots
      // that others have made.
      for (size_t i = 0; i < types.size(); ++i)
        seen[t].push_back(&ctx.Singleton(types[(i + t * 31) % types.size()]));
    });
  for (std::thread& th : threads) th.join();
  // The same index formula finds the type behind each stored pointer. Equal addresses show that
  // all threads got one slot per type and that adding later slots did not move earlier ones.
  for (size_t t = 0; t < seen.size(); ++t)
    for (size_t i = 0; i < types.size(); ++i)
      EXPECT_EQ(seen[t][i], &ctx.Singleton(types[(i + t * 31) % types.size()]));
}

}  // namespace
}  // namespace rebound
