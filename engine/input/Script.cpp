#include "engine/input/Script.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/core/Input.h"
#include "engine/platform/QuoteInput.h"

namespace rebound {
namespace {
// Where scripted touches land: below the play area's centre, clear of the title buttons' row.
constexpr Vec2 kTapPosition{360, 1100};
}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& source) {
  std::vector<ScriptCommand> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  double last = 0;
  while (std::getline(in, line)) {
    ++number;
    auto fail = [&](const std::string& why) {
      throw std::runtime_error(source + ":" + std::to_string(number) + ": " + why);
    };
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream words(line);
    std::string timeText, verb, control, extra;
    words >> timeText >> verb;
    ScriptCommand c;
    c.line = number;
    try {
      size_t used = 0;
      c.time = std::stod(timeText, &used);
      if (used != timeText.size()) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
      fail("expected a game time in seconds, got " + QuoteInput(timeText));
    }
    if (!std::isfinite(c.time) || c.time < 0) fail("the time must be a non-negative number");
    if (c.time < last) fail("times must not go backwards");
    last = c.time;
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
    out.push_back(std::move(c));
  }
  return out;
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
