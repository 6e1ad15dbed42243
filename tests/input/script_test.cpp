// Scripted input: the script text and file, what a script feeds the frame's input, and bad lines
// named by their number.
#include "engine/input/Script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/platform/Files.h"
#include "support/HostileInput.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

using testing::ErrorOf;
using testing::ExpectShortClearLine;
using testing::kHugeToken;

// Follows scripted input from text to touches. ParseScript turns text into timed commands,
// LoadScript must give the same commands from a file, and InputScript feeds them into an Input as
// game time passes. In each frame BeginFrame comes first and Feed second; the touch's phase then
// tells what that frame did. A bad line raises a std::runtime_error naming the source and the
// line, and comments and blank lines count towards that number.
TEST(ScriptTest, ParsesCommandsAndRejectsABadLineWithItsNumber) {
  const auto cmds = ParseScript("# comment\n\n0.5 tap\n1 click button_start\n2 back\n2.5 down\n3 up\n", "s");
  ASSERT_EQ(cmds.size(), 5u);
  EXPECT_EQ(cmds[1].kind, ScriptCommand::Kind::Click);
  EXPECT_EQ(cmds[1].control, "button_start");

  struct Bad {
    const char* text;
    const char* message;
  };
  // "nan" has its own row because NaN < 0 is false, so a plain test for negative times would let
  // it through.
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
  // Times climb from 0 to 49.75 in steps of 0.25, so the order is valid. Commands 0, 3, 6 and so
  // on are clicks with a control name, the rest taps.
  for (int i = 0; i < 200; ++i)
    commands += std::to_string(i * 0.25) + (i % 3 ? " tap\n" : " click button_start\n");
  std::string text;
  // The comment line is pad bytes long with its "#" and newline. As pad goes from 65496 to 65535,
  // the 64 KiB mark falls 40 down to 1 bytes into the commands. The first two take 28 and 13
  // bytes, so the cut passes through both.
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
  for (int frame = 1; frame <= 40; ++frame) {
    in.BeginFrame();
    s.Feed(in, frame / 60.0);
    if (in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began)
      seen.push_back(std::to_string(frame));
  }
  // At 60 frames a second, 0.1 s is frame 6 and 0.2 s is frame 12. The finger stays down until 0.5
  // s, frame 30, without beginning again.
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
    // Frames where the finger merely rests are skipped, which leaves the changes.
    if (in.touchCount() == 0 || in.GetTouch(0).phase == TouchPhase::Stationary) continue;
    const Touch& t = in.GetTouch(0);
    seen.push_back(std::to_string(frame) + ":" + std::to_string(static_cast<int>(t.phase)) + "@" +
                   std::to_string(t.position.x) + "," + std::to_string(t.position.y));
  }
  // The number after the colon is the phase: 0 for down, 1 for move, 3 for up. The up has no
  // position in the script and reports the last one.
  EXPECT_EQ(seen, (std::vector<std::string>{"6:0@100.000000,200.000000", "12:1@150.000000,250.500000",
                                            "18:3@150.000000,250.500000"}));
  // Replay commands are refused here, not skipped.
  for (const char* replayOnly : {"0 tapped 1 1 button_start\n", "0 quit\n", "seed 1\n", "frame 0.1\n"})
    EXPECT_THROW(ParseScript(replayOnly, "s"), std::runtime_error) << replayOnly;
}

TEST(HostileScriptTest, ABadTokenIsQuotedShort) {
  for (const std::string& text :
       {kHugeToken + " tap\n", "1 " + kHugeToken + "\n", "1 tap " + kHugeToken + "\n"}) {
    const std::string m = ErrorOf([&] { ParseScript(text, "s"); });
    // rfind with position 0 matches at the start of the string only, so this checks a prefix.
    EXPECT_EQ(m.rfind("s:1: ", 0), 0u) << m.substr(0, 300);
    EXPECT_NE(m.find(std::string(80, 'x') + "...\""), std::string::npos) << m.substr(0, 300);
    ExpectShortClearLine(m);
  }
}

}  // namespace
}  // namespace rebound
