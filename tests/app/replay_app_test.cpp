// The built game records a run and plays it back: `--record FILE`, then
// `--headless --replay FILE --trace -` gives the recorded run's events byte for byte. A replay
// takes its seed and the settings that shape play from the file and nothing else, starts from the
// recorded data folder's state in a folder of its own, stops where it goes out of step, and
// refuses bad files and contradicting options before it touches any folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "support/ReadAll.h"
#include "support/RefusedPort.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "tests/app/AppProcess.h"

namespace rebound::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecretKey = "QWERTYUIOPASDFGH";  // 16 characters, as the save key needs

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Every file under `dir` with its bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = ReadAll(e.path().string());
  return out;
}

// Files the children started while it lives write at most `bytes` each, as on a disk that fills
// up: a write past it fails (EFBIG) instead of ending the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    const rlimit limit{bytes, old_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored in the child
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldSignal_);
  }

 private:
  rlimit old_{};
  sighandler_t oldSignal_;
};

class ReplayAppTest : public ::testing::Test {
 protected:
  AppResult Run(const std::vector<std::string>& args, const fs::path& configHome) {
    return RunApp(args, configHome.string(), scratch.string());
  }
  // An autoplayed run with a setting from --set, one from the user's file and a secret.
  std::string RecordAutoplay() {
    Write(config.path() / "rebound" / "settings.json", "{\"games.signInDelay\": 0.25}");
    const AppResult r = Run({"--headless", "--autoplay", "--seconds", "40", "--seed", "77", "--set",
                             "physics.gravity=-11.5", "--set", std::string("save.aesKey=") + kSecretKey,
                             "--data-dir", (scratch.path() / "data-recorded").string(), "--record", replay,
                             "--trace", (scratch.path() / "recorded.trace").string()},
                            config.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadAll((scratch.path() / "recorded.trace").string());
  }
  // A save file written by the game's own save tool from a record's JSON text.
  void EncodeSave(const std::string& json, const fs::path& to) {
    const fs::path text = scratch.path() / "save.json";
    Write(text, json);
    fs::create_directories(to.parent_path());
    const AppResult r = Run({"save", "encode", text.string(), to.string()}, config.path());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<std::string> Replay(const std::string& data, const std::string& file) {
    return {"--headless", "--replay", file, "--data-dir", (scratch.path() / data).string(), "--trace", "-"};
  }

  TempFolder scratch{"rebound-replay-app"};
  TempFolder config{"rebound-replay-config"};
  TempFolder otherConfig{"rebound-replay-other-config"};
  const std::string replay = (scratch.path() / "run.replay").string();
};

TEST_F(ReplayAppTest, AnAutoplayedRunReplaysToTheSameTraceByteForByte) {
  const std::string recorded = RecordAutoplay();
  ASSERT_NE(recorded.find("\"event\":\"score\""), std::string::npos) << "the bot scored nothing";
  const std::string file = ReadAll(replay);
  EXPECT_NE(file.find("seed 77\n"), std::string::npos) << file;
  EXPECT_NE(file.find("set physics.gravity=-11.5\n"), std::string::npos);
  EXPECT_NE(file.find("set games.signInDelay=0.25\n"), std::string::npos)
      << "the user's file changes play too";
  EXPECT_EQ(file.find(kSecretKey), std::string::npos) << "a secret was written";
  EXPECT_EQ(file.find("save.aesKey"), std::string::npos);

  // Another user's settings file, which would change the run, gives way to the replay's.
  Write(otherConfig.path() / "rebound" / "settings.json",
        "{\"games.signInDelay\": 3, \"physics.gravity\": -30, \"network.reachability\": \"offline\"}");
  const AppResult played = Run(Replay("data-replayed", replay), otherConfig.path());
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_TRUE(played.out == recorded) << "the replay's events differ from the recorded run's";
}

TEST_F(ReplayAppTest, SeedsAndSettingsThatContradictTheReplayAreRefused) {
  RecordAutoplay();
  struct Case {
    std::vector<std::string> extra;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {{"--seed", "78"}, 1, "--seed 78 contradicts the replay"},
      {{"--set", "physics.gravity=-5"}, 1, "--set physics.gravity contradicts the replay"},
      {{"--set", "games.signInDelay=3"}, 1, "which plays with games.signInDelay=0.25"},
      {{"--autoplay"}, 2, "--replay plays its recorded frames and input"},
      {{"--frames", "10"}, 2, "--replay plays its recorded frames and input"},
      {{"--seed", "77", "--set", "physics.gravity=-11.5"}, 0, ""},  // agreeing is fine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra[0] + " " + c.extra[1 % c.extra.size()]);
    std::vector<std::string> args = Replay("data-" + std::to_string(&c - cases), replay);
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const AppResult r = Run(args, config.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(args[4])) << "the data folder was made for a refused replay";
    }
  }
}

TEST_F(ReplayAppTest, BadReplayFilesAreRefusedWithTheirLineBeforeAnythingRuns) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"# a comment only\n", "not a replay: no seed line"},
      {"0 tap\n", ":1: a command before the first frame line"},
      {"seed 5\n", "not a replay: no frame lines"},
      {"seed 5\nframe 0.0166667\nseed 6\n", ":3: the seed line comes once, before the frames"},
      {"seed 5\n0 down 1 2\nframe 0.0166667\n", ":2: a command before the first frame line"},
      {"seed 5\nframe abc\n", ":2: expected a frame time in seconds, got \"abc\""},
      {"seed 5\nframe 0.02 x0\n", ":2: a frame count must be 1 or more"},
      {"seed 5\nframe 0.02 x5184000\nframe 0.01\n", ":3: a replay holds at most 5184000 frames"},
      {"seed 5\nframe -1\n", ":2: a frame time must be a non-negative number"},
      {"seed -1\nframe 0.02\n", ":1: expected a seed"},
      {"seed 5\nframe 0.02\n0 tap\n", ":3: tap is not read in a replay"},
      {"seed 5\nframe 0.02\n0 tapped 3 x button_start\n", ":3: expected a slot generation"},
      {"seed 5\nframe 0.02\n0 move 1\n", ":3: expected a y position"},
      {"seed 5\nset no.such=1\nframe 0.02\n", "--set: unknown setting \"no.such\""},
      {"seed 5\nset physics.gravity=5\nframe 0.02\n", "setting physics.gravity must be"},
      // Keys, addresses and ids are this machine's: a replay that names one is refused whole.
      {"seed 5\nset save.aesKey=QWERTYUIOPASDFGH\nframe 0.02\n", ":2: a replay may not set \"save.aesKey\""},
      {"seed 5\nset ads.sheetUrl=http://203.0.113.9/sheet\nframe 0.02\n",
       ":2: a replay may not set \"ads.sheetUrl\""},
      {"seed 5\nset physics.gravity=-9\nset ads.geoIpUrl=http://203.0.113.9/\nframe 0.02\n",
       ":3: a replay may not set \"ads.geoIpUrl\""},
      {"seed 5\nset GPGSIds.leaderboard_top_score=x\nframe 0.02\n",
       ":2: a replay may not set \"GPGSIds.leaderboard_top_score\""},
      // The recorded start, and the trace's hashes.
      {"seed 5\nstate disk {}\nframe 0.02\n", ":2: the state disk: no such part"},
      {"seed 5\nstate save {\"TopScore\":\"high\"}\nframe 0.02\n", ":2: the state save: "},
      {"seed 5\nstate save {\"AchievementsClearListString\":\"1//2\"}\nframe 0.02\n", ":2: the state save: "},
      {"seed 5\nstate prefs {\"ID\":1e99}\nframe 0.02\n", ":2: the state prefs: "},
      {"seed 5\nstate prefs [1]\nframe 0.02\n", ":2: the state prefs is not a JSON object"},
      {"seed 5\nstate save {}\nstate save {}\nframe 0.02\n", ":3: the state save comes once"},
      {"seed 5\nframe 0.02\nstate save {}\n", ":3: state lines come before the frames"},
      {"seed 5\nframe 0.02\n0.02 hash -12\n", ":3: expected a trace hash"},
      {"seed 5\nframe 0.02\nend 0123456789abcdef0\n", ":3: expected a trace hash"},
      {"seed 5\nend 12\nframe 0.02\n", ":2: the end line comes after the frames"},
      {"seed 5\nframe 0.02\nend 12\nframe 0.02\n", ":4: nothing but comments may follow the end line"},
      {"seed 5\nstate profile {\"name\":\"" + std::string(1024 * 1024, 'n') + "\"}\nframe 0.02\n",
       ":2: the state profile: larger than its file may be (1048576 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 100));
    const std::string file = (scratch.path() / ("bad" + std::to_string(&c - cases) + ".replay")).string();
    Write(file, c.text);
    const std::vector<std::string> args = Replay("data-bad", file);
    const AppResult r = Run(args, config.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("rebound: " + file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_EQ(r.err.find(kSecretKey), std::string::npos) << "a key's value is never shown";
    EXPECT_FALSE(fs::exists(scratch.path() / "data-bad")) << "a bad replay made the data folder";
  }
  // A replay given as a script is named for what it is; a missing replay is named.
  Write(scratch.path() / "good.replay", "seed 5\nframe 0.02 x3\n");
  const AppResult asScript = Run({"--headless", "--script", (scratch.path() / "good.replay").string(),
                                  "--data-dir", (scratch.path() / "data-script").string()},
                                 config.path());
  EXPECT_EQ(asScript.status, 1);
  EXPECT_NE(asScript.err.find(":1: a replay's seed line: run the file with --replay"), std::string::npos)
      << asScript.err;
  const AppResult missing = Run(Replay("data-missing", replay + ".none"), config.path());
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read the replay " + replay + ".none"), std::string::npos) << missing.err;
}

// A setting that differs but a replay may not carry is left out of the recording and named, and
// the run plays back the same with it given again on the command line.
TEST_F(ReplayAppTest, ASettingAReplayMayNotCarryIsLeftOutNamedAndGivenAgainOnPlayback) {
  const RefusedPort geo;
  Write(config.path() / "rebound" / "settings.json", "{\"ads.sheetUrl\": \"" + geo.Url("/sheet") + "\"}");
  const AppResult r = Run({"--headless", "--autoplay", "--seconds", "20", "--seed", "31", "--set",
                           "ads.geoIpUrl=" + geo.Url("/geoip"), "--set", "games.requestDelay=0.5",
                           "--data-dir", (scratch.path() / "data-recorded").string(), "--record", replay,
                           "--trace", (scratch.path() / "recorded.trace").string()},
                          config.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string file = ReadAll(replay);
  EXPECT_NE(file.find("set games.requestDelay=0.5\n"), std::string::npos) << file;
  EXPECT_EQ(file.find(geo.Url()), std::string::npos) << "an address was recorded:\n" << file;
  EXPECT_NE(file.find("# not recorded, give them with --set to play back the same way: ads.geoIpUrl, "
                      "ads.sheetUrl\n"),
            std::string::npos)
      << file;
  EXPECT_NE(r.err.find("rebound: --record: ads.geoIpUrl, ads.sheetUrl not recorded"), std::string::npos)
      << r.err;

  std::vector<std::string> args = Replay("data-replayed", replay);
  args.insert(args.end(), {"--set", "ads.geoIpUrl=" + geo.Url("/geoip")});
  const AppResult played = Run(args, otherConfig.path());
  ASSERT_EQ(played.status, 0) << played.err;
  EXPECT_TRUE(played.out == ReadAll((scratch.path() / "recorded.trace").string()))
      << "the replay's events differ from the recorded run's";
}

// A recording carries the data folder's start; played back with no --data-dir, the run starts
// from it in a folder of its own, removed afterwards, and the player's own folder stays as it was.
TEST_F(ReplayAppTest, AReplayStartsFromTheRecordedStateInAFolderOfItsOwnAndLeavesThePlayersAlone) {
  const std::string playerId = "g11111111111111111111";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> lay;  // the recorded folder's files
    std::vector<std::string> lines;            // what the recording says of them
    std::string traced;                        // what the recorded run showed of them
  };
  const Case cases[] = {
      {"a returning player",
       [&](const fs::path& dir) {
         EncodeSave(R"({"LoggedUser":false,"DeviceID":"English-LinuxPlayer-1-2-3","UserID":")" + playerId +
                        R"(","TotalGamePlayCnt":12,"TopScore":321,"CurrentAdsTearNumber":2,)"
                        R"("AchievementsClearListString":"1/0/0/0/0"})",
                    dir / "GameInfo.dat");
         Write(dir / "playgames" / "profile.json",
               R"({"playerId":")" + playerId + R"(","name":"Someone","achievements":{},"leaderboards":{}})");
       },
       {"state save {\"LoggedUser\":false,", "\"TopScore\":321,", "state profile {", playerId},
       "GetID() !  " + playerId},
      // No save: the new player takes the stored id and draws none from the run's random source.
      {"a player whose save is gone",
       [&](const fs::path& dir) {
         Write(dir / "prefs.json",
               R"({"ID":"English-LinuxPlayer-1-2-3","window.geometry":"10 20 720 1280 0"})");
       },
       {"state prefs {\"ID\":\"English-LinuxPlayer-1-2-3\"}\n"},
       "\"text\":\"New User\""},
  };
  // The player's own folder, where a run without --data-dir would play.
  const fs::path home = scratch.path() / "home";
  EncodeSave(R"({"TopScore":5,"AchievementsClearListString":"0/0/0/0/0"})",
             home / "rebound" / "GameInfo.dat");
  const auto before = Files(home);
  const fs::path tmp = scratch.path() / "tmp";
  fs::create_directories(tmp);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path recorded = scratch.path() / ("data-" + std::to_string(&c - cases));
    c.lay(recorded);
    const std::string trace = (scratch.path() / "recorded.trace").string();
    const AppResult r = Run({"--headless", "--autoplay", "--seconds", "30", "--seed", "41", "--data-dir",
                             recorded.string(), "--record", replay, "--trace", trace},
                            config.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(ReadAll(trace).find(c.traced), std::string::npos) << ReadAll(trace);
    const std::string file = ReadAll(replay);
    for (const std::string& line : c.lines)
      EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    EXPECT_EQ(file.find("window.geometry"), std::string::npos) << "a preference the run never read";

    const ScopedEnv data("XDG_DATA_HOME", home.string());
    const ScopedEnv temporary("TMPDIR", tmp.string());
    const AppResult played = Run({"--headless", "--replay", replay, "--trace", "-"}, otherConfig.path());
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_TRUE(played.out == ReadAll(trace)) << "the replay's events differ from the recorded run's";
    EXPECT_TRUE(Files(home) == before) << "the replay changed the player's folder";
    EXPECT_TRUE(fs::is_empty(tmp)) << "the replay's folder was left behind";
  }
  // A file from before the recorded start plays from an empty folder, as it always did.
  Write(replay, "seed 5\nset physics.gravity=-9\nframe 0.016666668 x30\n0.5000000260770321 back\n");
  const ScopedEnv data("XDG_DATA_HOME", home.string());
  const AppResult older = Run({"--headless", "--replay", replay}, config.path());
  EXPECT_EQ(older.status, 0) << older.err;
  EXPECT_TRUE(Files(home) == before);
}

// A replay that plays a different game (another seed, a folder in another state, a different end)
// stops with the line and the frame where its trace left the recorded run's, and exits 1.
TEST_F(ReplayAppTest, AReplayThatDiffersStopsWhereItWentOutOfStepAndExitsNonZero) {
  RecordAutoplay();
  const std::string file = ReadAll(replay);
  const size_t lines = static_cast<size_t>(std::count(file.begin(), file.end(), '\n'));
  const fs::path returning = scratch.path() / "data-returning";
  EncodeSave(R"({"TopScore":321,"AchievementsClearListString":"0/0/0/0/0"})", returning / "GameInfo.dat");
  struct Case {
    const char* what;
    std::string text;
    std::string dataDir;
    bool atTheEnd;
  };
  const size_t end = file.rfind("end ");
  ASSERT_NE(end, std::string::npos) << file;
  const Case cases[] = {
      {"another seed", std::regex_replace(file, std::regex("\nseed 77\n"), "\nseed 78\n"), "", false},
      {"a folder in another state", file, returning.string(), false},
      {"a different end", file.substr(0, end) + "end 0123456789abcdef\n", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string spoilt = (scratch.path() / "spoilt.replay").string();
    Write(spoilt, c.text);
    std::vector<std::string> args{"--headless", "--replay", spoilt, "--trace", "-"};
    if (!c.dataDir.empty()) args.insert(args.end(), {"--data-dir", c.dataDir});
    const AppResult r = Run(args, config.path());
    EXPECT_EQ(r.status, 1) << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m,
                                  std::regex("rebound: " + spoilt +
                                             ":([0-9]+): the replay went out of step at frame "
                                             "([0-9]+)")))
        << r.err;
    EXPECT_GT(std::stoi(m[2]), 0);
    if (c.atTheEnd) {
      EXPECT_EQ(std::stoul(m[1]), lines) << "the end line is the file's last";
    } else {
      // Within the run's first seconds, not at its end: the file's hash lines caught it.
      EXPECT_LT(std::stoul(m[1]), lines / 2) << r.err;
      EXPECT_LT(std::stoi(m[2]), 600) << r.err;
    }
  }
  const AppResult same = Run({"--headless", "--replay", replay}, config.path());
  EXPECT_EQ(same.status, 0) << same.err;
}

// A frame longer than the geo-IP lookup's limit used to have each further attempt time out at once
// and start the next within the same call, until the stack overflowed.
TEST_F(ReplayAppTest, AThousandSecondFrameStartsOneFurtherGeoIpAttemptAndPlaysOn) {
  const RefusedPort geo;
  Write(replay, "seed 5\nframe 1000\nframe 0.016666668 x30\n");
  std::vector<std::string> args = Replay("data-long", replay);
  args.insert(args.end(), {"--set", "ads.geoIpUrl=" + geo.Url("/geoip")});
  const AppResult r = Run(args, config.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = r.out.find(text); at != std::string::npos; at = r.out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(R"("event":"geoip","attempt":1,"result":"timeout")"), 1u) << r.out;
  EXPECT_EQ(count(R"("event":"geoip")"), 3u) << "the time-out and each attempt's answer\n" << r.out;
  EXPECT_EQ(count(R"("attempt":3)"), 0u) << r.out;
}

// A trace or a recording that a full disk cuts ends the run with an error naming the file.
TEST_F(ReplayAppTest, ATraceOrRecordingThatCannotBeWrittenWholeEndsTheRunWithAnError) {
  const std::vector<std::string> run{
      "--headless", "--frames", "120", "--seed", "3", "--data-dir", (scratch.path() / "data-full").string()};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = run;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const AppResult file = Run(with({"--trace", "/dev/full"}), config.path());
  EXPECT_EQ(file.status, 1) << file.err;
  EXPECT_NE(file.err.find("rebound: cannot write the trace file /dev/full: No space left on device"),
            std::string::npos)
      << file.err;
  {
    AppProcess toStdout(with({"--trace", "-"}), config.string(), "/dev/full");
    EXPECT_EQ(toStdout.Wait(), 1) << toStdout.Stderr();
    EXPECT_NE(toStdout.Stderr().find("rebound: cannot write the trace on stdout: No space left on device"),
              std::string::npos)
        << toStdout.Stderr();
  }
  // The recording is written whole as the run ends: past the limit that write fails (the data
  // folder's files stay well within it).
  AppResult recorded;
  {
    const ScopedFileSizeLimit disk(2048);
    recorded = Run({"--headless", "--autoplay", "--seconds", "30", "--seed", "3", "--data-dir",
                    (scratch.path() / "data-record").string(), "--record", replay},
                   config.path());
  }
  EXPECT_EQ(recorded.status, 1) << recorded.err;
  EXPECT_NE(recorded.err.find("rebound: cannot write " + replay + ": File too large"), std::string::npos)
      << recorded.err;
  const AppResult played = Run(Replay("data-played", replay), config.path());
  EXPECT_EQ(played.status, 1);
  EXPECT_NE(played.err.find(replay + ": not a replay: no frame lines"), std::string::npos)
      << "what the failed run left reads as no replay: " << played.err;
}

}  // namespace
}  // namespace rebound::testing
