// Scripted input for headless runs. One command a line:
//   <game time in s> tap | down | up | back | click <control-name>
// "tap" presses the finger for one frame; "down"/"up" hold and release it. Blank lines and
// lines starting with '#' are ignored. Commands fire on the first frame whose game time has
// reached their time, in file order.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace rebound {

struct ScriptCommand {
  enum class Kind { Tap, Down, Up, Back, Click };
  double time = 0;
  Kind kind = Kind::Tap;
  std::string control;
  int line = 0;
};

// Throws std::runtime_error("<source>:<line>: <reason>") on the first bad line.
std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& source);
// Reads and parses a script file a line at a time. Throws std::runtime_error naming the file when
// it is missing, not a regular file, larger than kScriptFileCap (engine/platform/Files.h) or bad.
std::vector<ScriptCommand> LoadScript(const std::string& path);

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
