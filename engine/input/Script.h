// Scripted input for headless runs, and the replays `--record` writes. One command a line:
//   <game time in s> tap | down [X Y] | move X Y | up | back | click <control-name>
// "tap" presses the finger for one frame; "down"/"up" hold and release it, at X Y (canvas pixels)
// when given, else below the play area's centre; "move" slides a held finger. Blank lines and
// lines starting with '#' are ignored. Commands fire on the first frame whose game time has
// reached their time, in file order.
//
// A replay is a script with a header and its frames:
//   seed N                    the run's random seed (once, before anything else)
//   set KEY=VALUE             a replayable setting that differed from its default (Settings.h)
//   state NAME JSON           a part of the data folder's state at the start, one JSON object
//                             (which names there are and what they hold is the app's business)
//   frame DT [xN]             the next frame (N frames) lasted DT unscaled seconds
//   end HASH                  the trace's hash once the last frame had run (after every frame)
// and the commands only a replay holds:
//   <time> tapped INDEX GEN <control-name>   a window tap's click on the control in that world slot
//   <time> quit                              the window was closed in this frame
//   <time> hash HASH                         the trace's hash as this frame began (Trace::hash)
//   <time> pause | resume                    the game was held (focus lost, sent to the background)
//                                            or let go in this frame, a count-down following; both
//                                            in one frame: a stay away the window saw in one poll.
//                                            The held frames are frame lines like any other
// In a replay a command belongs to the frame line above it, not to the first frame reaching its
// time: while the game is paused, game time stands still over many frames. Its time is kept to
// catch a replay that went out of step. A HASH is up to 16 hexadecimal digits. Files from before
// the state, hash and end lines play as before: from an empty data folder, unchecked.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Engine.h"

namespace rebound {

struct ScriptCommand {
  enum class Kind { Tap, Down, Up, Back, Click, Move, Tapped, Quit, Hash, Pause, Resume };
  double time = 0;
  Kind kind = Kind::Tap;
  std::string control;
  std::optional<Vec2> position;       // down (optional), move
  uint32_t slot = 0, generation = 0;  // tapped
  uint64_t hash = 0;                  // hash
  size_t frame = 0;                   // a replay's frame, counted from 0
  int line = 0;
};

// A day at 60 frames a second.
inline constexpr size_t kMaxReplayFrames = size_t{60} * 60 * 60 * 24;

struct ReplayState {
  std::string name;
  std::string json;  // a JSON object's text
  int line = 0;
};

struct Replay {
  std::string source;
  uint32_t seed = 0;
  std::vector<std::string> settings;  // "KEY=VALUE", in file order
  std::vector<int> settingLines;      // the line of each
  std::vector<ReplayState> state;     // in file order, each name once
  std::vector<float> frames;          // each frame's unscaled duration
  std::vector<ScriptCommand> commands;
  std::optional<uint64_t> endHash;
  int endLine = 0;
};

// Throws std::runtime_error("<source>:<line>: <reason>") on the first bad line, and on a replay's
// header or frame lines (a replay is run with --replay).
std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& source);

// Where scripted touches without a position land: below the play area's centre, clear of the
// title buttons' row. A lift's position is not read.
inline constexpr Vec2 kScriptTouchPosition{360, 1100};
// Applies a finger (down, move, up), back or click-by-name command to `input`, as scripts and
// replays both do; false for the kinds each of them handles itself (tap, tapped, quit).
bool ApplyInputCommand(Input& input, const ScriptCommand& c);
// Reads and parses a script file a line at a time. Throws std::runtime_error naming the file when
// it is missing, not a regular file, larger than kScriptFileCap (engine/platform/Files.h) or bad.
std::vector<ScriptCommand> LoadScript(const std::string& path);
// The same for replays, which need their seed line and at least one frame.
Replay ParseReplay(std::string_view text, const std::string& source);
Replay LoadReplay(const std::string& path);

class InputScript : public InputSource {
 public:
  InputScript() = default;
  explicit InputScript(std::vector<ScriptCommand> commands) : commands_(std::move(commands)) {}
  // Applies every command that is due at `gameTime`.
  void Feed(Input& input, double gameTime);
  void Feed(Input& input, const Time& time) override { Feed(input, time.time); }
  bool finished() const { return next_ >= commands_.size() && !releasePending_; }
  double EndTime() const { return commands_.empty() ? 0 : commands_.back().time; }

 private:
  std::vector<ScriptCommand> commands_;
  size_t next_ = 0;
  bool fingerHeld_ = false;
  bool releasePending_ = false;
};

}  // namespace rebound
