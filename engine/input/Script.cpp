#include "engine/input/Script.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/core/Input.h"
#include "engine/platform/Files.h"
#include "engine/platform/QuoteInput.h"

namespace rebound {
namespace {
// Where scripted touches land: below the play area's centre, clear of the title buttons' row.
constexpr Vec2 kTapPosition{360, 1100};
}  // namespace

namespace {
// Parses one line at a time, so a script file is read in blocks and never held whole.
class ScriptParser {
 public:
  explicit ScriptParser(const std::string& source) : source_(source) {}

  void Line(std::string_view line) {
    ++number_;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(source_ + ":" + std::to_string(number_) + ": " + why);
    };
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line[first] == '#') return;
    std::istringstream words{std::string(line)};
    std::string timeText, verb, control, extra;
    words >> timeText >> verb;
    ScriptCommand c;
    c.line = number_;
    try {
      size_t used = 0;
      c.time = std::stod(timeText, &used);
      if (used != timeText.size()) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
      fail("expected a game time in seconds, got " + QuoteInput(timeText));
    }
    if (!std::isfinite(c.time) || c.time < 0) fail("the time must be a non-negative number");
    if (c.time < last_) fail("times must not go backwards");
    last_ = c.time;
    if (verb == "tap")
      c.kind = ScriptCommand::Kind::Tap;
    else if (verb == "down")
      c.kind = ScriptCommand::Kind::Down;
    else if (verb == "up")
      c.kind = ScriptCommand::Kind::Up;
    else if (verb == "back")
      c.kind = ScriptCommand::Kind::Back;
    else if (verb == "click") {
      c.kind = ScriptCommand::Kind::Click;
      if (!(words >> control)) fail("click needs a control name");
      c.control = control;
    } else if (verb.empty()) {
      fail("missing command after the time");
    } else {
      fail("unknown command " + QuoteInput(verb) + " (tap, down, up, back, click <control>)");
    }
    if (words >> extra) fail("unexpected " + QuoteInput(extra) + " at the end of the line");
    commands_.push_back(std::move(c));
  }

  std::vector<ScriptCommand> Take() { return std::move(commands_); }

 private:
  const std::string& source_;
  std::vector<ScriptCommand> commands_;
  int number_ = 0;
  double last_ = 0;
};
}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& source) {
  ScriptParser parser(source);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    parser.Line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return parser.Take();
}

std::vector<ScriptCommand> LoadScript(const std::string& path) {
  ScriptParser parser(path);
  if (!ReadFileLines(path, kScriptFileCap, [&](std::string_view line) { parser.Line(line); }))
    throw std::runtime_error("cannot read the script " + path + ": no such file");
  return parser.Take();
}

void InputScript::Feed(Input& input, double gameTime) {
  if (releasePending_) {  // a tap lasts one frame
    input.SetFinger(false, kTapPosition);
    releasePending_ = false;
    fingerHeld_ = false;
  }
  while (next_ < commands_.size() && commands_[next_].time <= gameTime + 1e-9) {
    const ScriptCommand& c = commands_[next_++];
    switch (c.kind) {
      case ScriptCommand::Kind::Tap:
        if (fingerHeld_) input.SetFinger(false, kTapPosition);
        input.SetFinger(true, kTapPosition);
        fingerHeld_ = true;
        releasePending_ = true;
        break;
      case ScriptCommand::Kind::Down:
        input.SetFinger(true, kTapPosition);
        fingerHeld_ = true;
        break;
      case ScriptCommand::Kind::Up:
        input.SetFinger(false, kTapPosition);
        fingerHeld_ = false;
        break;
      case ScriptCommand::Kind::Back:
        input.PressBack();
        break;
      case ScriptCommand::Kind::Click:
        input.QueueClick(c.control);
        break;
    }
  }
}

}  // namespace rebound
