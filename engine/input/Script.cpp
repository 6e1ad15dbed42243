/*
 * Turns script and replay text into timed commands and plays a script's commands into the game's
 * input. One parser serves both formats: it takes a line at a time, puts header lines into a
 * Replay and command lines into a list, and throws on the first bad line. What it remembers
 * between lines (line number, last time, frames so far, whether the end was seen) enforces the
 * order of the file, so lines must arrive in file order and the result is taken after the last
 * one. InputScript::Feed then walks the list once, firing what is due.
 */
#include "engine/input/Script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "engine/base/Numbers.h"
#include "engine/base/QuoteInput.h"
#include "engine/core/Input.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonText.h"

namespace rebound {
bool ApplyInputCommand(Input& input, const ScriptCommand& c) {
  switch (c.kind) {
    case ScriptCommand::Kind::Down:
    case ScriptCommand::Kind::Move:
      // A bare down has no position and gets the default one; the parser never lets a move through
      // without coordinates.
      input.SetFinger(true, c.position.value_or(kScriptTouchPosition));
      return true;
    case ScriptCommand::Kind::Up:
      input.SetFinger(false, kScriptTouchPosition);
      return true;
    case ScriptCommand::Kind::Back:
      input.PressBack();
      return true;
    case ScriptCommand::Kind::Click:
      input.QueueClick(c.control);
      return true;
    case ScriptCommand::Kind::Tap:
    case ScriptCommand::Kind::Tapped:
    case ScriptCommand::Kind::Quit:
    case ScriptCommand::Kind::Hash:
    case ScriptCommand::Kind::Pause:
    case ScriptCommand::Kind::Resume:
      // `input` is left untouched for these, hash, pause and resume included, so the caller has to
      // act on them itself.
      return false;
  }
  return false;
}

namespace {
// Parses one line at a time, so a script file is read in blocks and never held whole.
class ScriptParser {
 public:
  ScriptParser(const std::string& source, bool replay) : source_(source), replay_(replay) {}

  void Line(std::string_view line) {
    // Counted before blank and comment lines are skipped, so error messages give the line number
    // an editor shows.
    ++number_;
    const size_t first = line.find_first_not_of(" \t\r");
    // Only a '#' that starts the line makes a comment. In "1.5 up # lift" the '#' is an extra word
    // and fails at the end of this method.
    if (first == std::string_view::npos || line[first] == '#') return;
    if (ended_) Fail("nothing but comments may follow the end line");
    std::istringstream words{std::string(line)};
    std::string head;
    words >> head;
    if (head == "seed" || head == "set" || head == "state" || head == "frame" || head == "end") {
      if (!replay_) Fail("a replay's " + head + " line: run the file with --replay");
      Header(head, words);
      return;
    }
    std::string verb, control, extra;
    words >> verb;
    ScriptCommand c;
    c.line = number_;
    try {
      size_t used = 0;
      // stod stops at the first character it cannot use: for "1.5s" it returns 1.5 with `used` 3
      // of 4, and the size check turns that into an error.
      c.time = std::stod(head, &used);
      if (used != head.size()) throw std::invalid_argument("trailing");
    } catch (const std::exception&) {
      Fail("expected a game time in seconds, got " + QuoteInput(head));
    }
    // stod also reads "inf" and "nan", and a NaN would slip through both this sign test and the
    // order test below.
    if (!std::isfinite(c.time) || c.time < 0) Fail("the time must be a non-negative number");
    // Equal times are allowed and keep their file order. InputScript::Feed relies on the sorting,
    // since it stops at the first command not yet due.
    if (c.time < last_) Fail("times must not go backwards");
    last_ = c.time;
    if (replay_) {
      if (replay.frames.empty()) Fail("a command before the first frame line");
      // The command belongs to the newest frame so far. After a first line "frame 0.02 x3" there
      // are three frames, so the index is 2, the last of them.
      c.frame = replay.frames.size() - 1;
    }
    if (verb == "tap") {
      // A tap's lift lands in a later frame, which a replay names itself.
      if (replay_) Fail("tap is not read in a replay: it holds down and up lines");
      c.kind = ScriptCommand::Kind::Tap;
    } else if (verb == "down") {
      c.kind = ScriptCommand::Kind::Down;
      // The x is read here because its absence is valid. Once there is an x, a missing y stays
      // empty and is refused by Number.
      if (std::string x; words >> x) c.position = Position(x, words);
    } else if (verb == "move") {
      c.kind = ScriptCommand::Kind::Move;
      std::string x;
      words >> x;
      c.position = Position(x, words);
    } else if (verb == "up")
      c.kind = ScriptCommand::Kind::Up;
    else if (verb == "back")
      c.kind = ScriptCommand::Kind::Back;
    else if (verb == "click") {
      c.kind = ScriptCommand::Kind::Click;
      if (!(words >> control)) Fail("click needs a control name");
      c.control = control;
    } else if (verb == "tapped" || verb == "quit" || verb == "hash" || verb == "pause" || verb == "resume") {
      if (!replay_) Fail(verb + " is only read in a replay");
      if (verb == "quit") {
        c.kind = ScriptCommand::Kind::Quit;
      } else if (verb == "pause" || verb == "resume") {
        c.kind = verb == "pause" ? ScriptCommand::Kind::Pause : ScriptCommand::Kind::Resume;
      } else if (verb == "hash") {
        c.kind = ScriptCommand::Kind::Hash;
        std::string hex;
        words >> hex;
        c.hash = Hash(hex);
      } else {
        c.kind = ScriptCommand::Kind::Tapped;
        std::string slot, generation;
        // Missing words leave their strings empty. Number refuses an empty slot or generation, so
        // only the control name needs its own check.
        words >> slot >> generation >> control;
        c.slot = Number<uint32_t>(slot, "a world slot");
        c.generation = Number<uint32_t>(generation, "a slot generation");
        if (control.empty()) Fail("tapped needs a control name");
        c.control = control;
      }
    } else if (verb.empty()) {
      Fail("missing command after the time");
    } else {
      Fail("unknown command " + QuoteInput(verb) + " (tap, down, move, up, back, click <control>)");
    }
    // Shared by all commands: each branch above has consumed exactly its own words, so anything
    // left is an error and the command is not stored.
    if (words >> extra) Fail("unexpected " + QuoteInput(extra) + " at the end of the line");
    commands_.push_back(std::move(c));
  }

  std::vector<ScriptCommand> Take() { return std::move(commands_); }

  Replay TakeReplay() {
    // These two can only be judged once all lines are read, so the messages name no line. A
    // missing end line is accepted and leaves endHash empty.
    if (!seen_seed_) throw std::runtime_error(source_ + ": not a replay: no seed line");
    if (replay.frames.empty()) throw std::runtime_error(source_ + ": not a replay: no frame lines");
    replay.source = source_;
    replay.commands = Take();
    return std::move(replay);
  }

  Replay replay;

 private:
  [[noreturn]] void Fail(const std::string& why) const {
    throw std::runtime_error(source_ + ":" + std::to_string(number_) + ": " + why);
  }

  template <class N>
  N Number(const std::string& text, const char* what, int base = 10) const {
    N v{};
    const auto r = [&] {
      if constexpr (std::is_integral_v<N>)
        return std::from_chars(text.data(), text.data() + text.size(), v, base);
      else
        return FromChars(text.data(), text.data() + text.size(), v);
    }();
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size())
      Fail(std::string("expected ") + what + ", got " + QuoteInput(text));
    return v;
  }

  uint64_t Hash(const std::string& hex) const {
    // from_chars would take a sign; a hash is digits only.
    if (hex.empty() || hex.size() > 16 ||
        !std::all_of(hex.begin(), hex.end(), [](unsigned char ch) { return std::isxdigit(ch) != 0; }))
      Fail("expected a trace hash (1 to 16 hexadecimal digits), got " + QuoteInput(hex));
    return Number<uint64_t>(hex, "a trace hash", 16);
  }

  // "state NAME {...}": a name of lowercase letters, then one JSON object to the end of the line.
  void State(const std::string& name, std::istringstream& words) {
    if (!replay.frames.empty()) Fail("state lines come before the frames");
    if (name.empty() || name.size() > 32 ||
        !std::all_of(name.begin(), name.end(), [](char ch) { return ch >= 'a' && ch <= 'z'; }))
      Fail("expected a state name of lowercase letters, got " + QuoteInput(name));
    for (const ReplayState& s : replay.state)
      if (s.name == name) Fail("the state " + name + " comes once (line " + std::to_string(s.line) + ")");
    std::string json;
    std::getline(words, json);
    // With only blanks left, find_first_not_of gives npos and erase clears the whole string.
    json.erase(0, json.find_first_not_of(" \t"));
    try {
      if (!ParseJsonText(json, "the state " + name).is_object())
        Fail("the state " + name + " is not a JSON object");
    } catch (const JsonTextError& e) {
      Fail(e.what());
    }
    // Parsing above only validates; the text itself is kept, with its line for later messages.
    replay.state.push_back({name, std::move(json), number_});
  }

  Vec2 Position(const std::string& x, std::istringstream& words) const {
    std::string y;
    words >> y;
    // Braces evaluate left to right, so a bad x is reported before a bad y.
    const Vec2 p{Number<float>(x, "an x position"), Number<float>(y, "a y position")};
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) Fail("a position must be finite");
    return p;
  }

  // state and set consume the rest of their line and return early; seed, frame and end fall
  // through to the check for extra words.
  void Header(const std::string& head, std::istringstream& words) {
    std::string value, extra;
    words >> value;
    if (head == "state") {
      State(value, words);
      return;
    }
    if (head == "end") {
      if (replay.frames.empty()) Fail("the end line comes after the frames");
      replay.endHash = Hash(value);
      replay.endLine = number_;
      ended_ = true;
    } else if (head == "seed") {
      if (seen_seed_ || !replay.frames.empty()) Fail("the seed line comes once, before the frames");
      replay.seed = Number<uint32_t>(value, "a seed");
      seen_seed_ = true;
    } else if (head == "set") {
      if (!replay.frames.empty()) Fail("set lines come before the frames");
      if (value.find('=') == std::string::npos) Fail("set expects KEY=VALUE");
      // The value runs to the end of the line: texts may hold spaces.
      std::string rest;
      // For "set name=My text", `value` is "name=My" and `rest` is " text" with its leading space,
      // so joining them restores the original spacing.
      std::getline(words, rest);
      replay.settings.push_back(value + rest);
      // Must grow together with `settings`: entry i here is the line of setting i.
      replay.settingLines.push_back(number_);
      return;
    } else {
      const float dt = Number<float>(value, "a frame time in seconds");
      if (!std::isfinite(dt) || dt < 0) Fail("a frame time must be a non-negative number");
      uint64_t count = 1;
      if (std::string times; words >> times) {
        if (times.size() < 2 || times[0] != 'x') Fail("expected xN after the frame time");
        count = Number<uint64_t>(times.substr(1), "a frame count");
        if (count == 0) Fail("a frame count must be 1 or more");
      }
      // A count is cheap to write and costly to hold: the whole run's frames are bounded.
      if (count > kMaxReplayFrames - replay.frames.size())
        Fail("a replay holds at most " + std::to_string(kMaxReplayFrames) + " frames");
      // The bound is tested by subtraction because adding a huge count could wrap around. The
      // frames held never exceed the limit, so the subtraction cannot.
      replay.frames.insert(replay.frames.end(), count, dt);
    }
    if (words >> extra) Fail("unexpected " + QuoteInput(extra) + " at the end of the line");
  }

  // A reference, not a copy: the caller's string must outlive the parser.
  const std::string& source_;
  bool replay_;
  bool seen_seed_ = false;
  bool ended_ = false;
  std::vector<ScriptCommand> commands_;
  int number_ = 0;
  double last_ = 0;
};

template <class Result, class Take>
Result Load(const std::string& path, bool replay, Take take) {
  ScriptParser parser(path, replay);
  // A false return is reported as a missing file; errors thrown by parser.Line name the path and
  // line already.
  if (!ReadFileLines(path, kScriptFileCap, [&](std::string_view line) { parser.Line(line); }))
    throw std::runtime_error("cannot read the " + std::string(replay ? "replay " : "script ") + path +
                             ": no such file");
  return take(parser);
}

template <class Each>
void Lines(std::string_view text, Each each) {
  // Blank lines are passed on to keep the numbering right. "a\n\nb" gives "a", "" and "b"; a final
  // newline adds no extra line.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    each(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}
}  // namespace

std::vector<ScriptCommand> ParseScript(std::string_view text, const std::string& source) {
  ScriptParser parser(source, false);
  Lines(text, [&](std::string_view line) { parser.Line(line); });
  return parser.Take();
}

std::vector<ScriptCommand> LoadScript(const std::string& path) {
  return Load<std::vector<ScriptCommand>>(path, false, [](ScriptParser& p) { return p.Take(); });
}

Replay ParseReplay(std::string_view text, const std::string& source) {
  ScriptParser parser(source, true);
  Lines(text, [&](std::string_view line) { parser.Line(line); });
  return parser.TakeReplay();
}

Replay LoadReplay(const std::string& path) {
  return Load<Replay>(path, true, [](ScriptParser& p) { return p.TakeReplay(); });
}

void InputScript::Feed(Input& input, double gameTime) {
  // Runs before any due command, so a tap from the previous call is lifted before a new press
  // begins.
  if (releasePending_) {  // a tap lasts one frame
    input.SetFinger(false, kScriptTouchPosition);
    releasePending_ = false;
    fingerHeld_ = false;
  }
  // The small tolerance absorbs rounding in summed frame times: a command at 1.0 still fires at
  // 0.9999999995. A long frame fires several commands in one call, and next_ moves past each so
  // none repeats.
  while (next_ < commands_.size() && commands_[next_].time <= gameTime + 1e-9) {
    const ScriptCommand& c = commands_[next_++];
    if (c.kind == ScriptCommand::Kind::Tap) {
      // Lifting a held finger first gives the tap a press of its own, also when two taps fall due
      // in the same call.
      if (fingerHeld_) input.SetFinger(false, kScriptTouchPosition);
      input.SetFinger(true, kScriptTouchPosition);
      fingerHeld_ = true;
      releasePending_ = true;
      continue;
    }
    // Tapped, quit and hash are refused by the parser outside replays.
    ApplyInputCommand(input, c);
    // A move counts as holding because ApplyInputCommand puts the finger down for it, even with no
    // down before it.
    if (c.kind == ScriptCommand::Kind::Down || c.kind == ScriptCommand::Kind::Move)
      fingerHeld_ = true;
    else if (c.kind == ScriptCommand::Kind::Up)
      fingerHeld_ = false;
  }
}

}  // namespace rebound
