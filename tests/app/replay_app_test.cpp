// The built game records a run and plays it back: `--record FILE`, then
// `--headless --replay FILE --trace -` gives the recorded run's events byte for byte. A replay
// takes its seed and settings from the file, and refuses bad files and contradicting options
// before it touches the data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/ReadAll.h"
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
    const char* text;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = (scratch.path() / ("bad" + std::to_string(&c - cases) + ".replay")).string();
    Write(file, c.text);
    const std::vector<std::string> args = Replay("data-bad", file);
    const AppResult r = Run(args, config.path());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("rebound: " + file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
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

}  // namespace
}  // namespace rebound::testing
