// The command line: the data folder option, replays, scripts.
#include <gtest/gtest.h>

#include "app/AppOptions.h"
#include "support/TempFolder.h"

namespace rebound::app {
namespace {

// `args` must be refused with a short usage error that holds `wants`.
void ExpectUsageError(const std::vector<std::string>& args, const std::string& wants) {
  try {
    ParseOptions(args);
    ADD_FAILURE() << "accepted " << ::testing::PrintToString(args).substr(0, 200);
  } catch (const UsageError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find(wants), std::string::npos) << m.substr(0, 300);
    EXPECT_LT(m.size(), 300u);
  }
}

TEST(AppOptions, DataDirMustNameAFolder) {
  EXPECT_EQ(ParseOptions({"--headless", "--data-dir", "/tmp/rebound-x"}).dataDir, "/tmp/rebound-x");
  EXPECT_EQ(ParseOptions({"--headless"}).dataDir, "");  // not given: the default folder
  struct Case {
    std::vector<std::string> args;
    const char* wants;
  } cases[] = {
      {{"--data-dir", ""}, "--data-dir needs a folder"},
      {{"--headless", "--data-dir", "", "--frames", "1"}, "--data-dir needs a folder"},
      {{"--data-dir"}, "--data-dir needs a value"},
  };
  for (const auto& c : cases) ExpectUsageError(c.args, c.wants);
}

// A replay plays headless, with its own length, clock and input.
TEST(AppOptions, AReplayTakesNoOptionThatWouldChangeTheRun) {
  const AppOptions o = ParseOptions({"--headless", "--replay", "r.txt", "--trace", "-", "--seed", "3"});
  EXPECT_EQ(o.replay, "r.txt");
  EXPECT_EQ(ParseOptions({"--record", "out.replay"}).record, "out.replay");  // the window records too
  struct Case {
    std::vector<std::string> args;
    const char* wants;
  } cases[] = {
      {{"--replay", "r.txt"}, "--replay runs headless"},
      {{"--headless", "--replay", ""}, "--replay needs a file"},
      {{"--headless", "--record", ""}, "--record needs a file"},
      {{"--headless", "--replay", "r.txt", "--fps", "30"}, "it excludes --frames"},
      {{"--headless", "--replay", "r.txt", "--seconds", "3"}, "it excludes --frames"},
      {{"--headless", "--replay", "r.txt", "--script", "s.txt"}, "it excludes --frames"},
      {{"--headless", "--replay", "r.txt", "--record", "again.replay"}, "it excludes --frames"},
  };
  for (const auto& c : cases) ExpectUsageError(c.args, c.wants);
}

// A script that is a folder is refused where the script is read, with the other files' checks.
TEST(AppOptions, BadValuesAreQuotedShort) {
  const std::string huge(100 * 1024, '7');
  struct Case {
    std::vector<std::string> args;
    std::string wants;
  } cases[] = {
      {{"--frames", huge + "x"}, "--frames expects a number, got \"" + std::string(80, '7') + "...\""},
      {{"--" + huge}, "unknown option \"--7777"},
  };
  for (const auto& c : cases) ExpectUsageError(c.args, c.wants);
}

// A window takes the run's length, script, screenshot and capture as a headless run does
// (tests/app/app_window_test.cpp runs them); only the headless clock's rate has no meaning there.
TEST(AppOptions, AWindowRefusesTheHeadlessClocksRate) {
  ExpectUsageError({"--fps", "30"}, "--fps sets the headless clock: a window runs at the display's pace");
  EXPECT_EQ(ParseOptions({"--headless", "--fps", "30"}).fps, 30.0f);
}

// Moving pictures: a folder and a positive stride, from a headless run only.
TEST(AppOptions, FramesDirTakesAFolderAndAStride) {
  const AppOptions o = ParseOptions({"--headless", "--frames-dir", "out", "--frames-every", "3"});
  EXPECT_EQ(o.framesDir, "out");
  EXPECT_EQ(o.framesEvery, 3u);
  EXPECT_EQ(ParseOptions({"--headless", "--frames-dir", "out"}).framesEvery, 6u);
  struct Case {
    std::vector<std::string> args;
    const char* wants;
  } cases[] = {
      {{"--headless", "--frames-dir", ""}, "--frames-dir needs a folder"},
      {{"--headless", "--frames-dir", "out", "--frames-every", "0"}, "--frames-every must be at least 1"},
      {{"--headless", "--frames-dir", "out", "--frames-every", "-2"}, "--frames-every expects a number"},
      {{"--headless", "--frames-every"}, "--frames-every needs a value"},
      {{"--frames-dir", "out"}, "--frames-dir needs --headless"},
  };
  for (const auto& c : cases) ExpectUsageError(c.args, c.wants);
}

// The key a kept-aside save was written with can be given to the save command, before its
// words or among them; the command keeps only its own words.
TEST(AppOptions, TheSaveCommandTakesSettings) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> command;
    std::vector<std::string> assignments;
  } cases[] = {
      {{"save", "decode", "f.bad", "--set", "save.aesKey=k"}, {"save", "decode", "f.bad"}, {"save.aesKey=k"}},
      {{"--set", "save.aesIV=v", "save", "--set", "save.aesKey=k", "decode", "f.bad"},
       {"save", "decode", "f.bad"},
       {"save.aesIV=v", "save.aesKey=k"}},
      {{"save", "encode", "in.json", "out.dat"}, {"save", "encode", "in.json", "out.dat"}, {}},
      {{"ads", "check", "tables"}, {"ads", "check", "tables"}, {}},
  };
  for (const auto& c : cases) {
    const AppOptions o = ParseOptions(c.args);
    EXPECT_EQ(o.command, c.command) << ::testing::PrintToString(c.args);
    EXPECT_EQ(o.assignments, c.assignments) << ::testing::PrintToString(c.args);
  }
  ExpectUsageError({"save", "decode", "f.bad", "--set"}, "--set needs a value");
}

}  // namespace
}  // namespace rebound::app
