// libFuzzer target for the replay reader, header (seed, set and state lines) and frames (frame
// lines, their commands, hash and end lines): any text gives a replay or one runtime_error whose
// message is one bounded line. What it accepts is what playback relies on: frames within the
// bound, each command in a frame the file holds and in order, each state a JSON object named
// once, a line number for every setting, and the end line after everything else.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/input/Script.h"
#include "engine/platform/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const rebound::Replay replay = rebound::ParseReplay(text, "fuzz");
    if (replay.frames.empty() || replay.frames.size() > rebound::kMaxReplayFrames) std::abort();
    for (const float dt : replay.frames)
      if (!std::isfinite(dt) || dt < 0) std::abort();
    if (replay.settingLines.size() != replay.settings.size()) std::abort();
    for (const std::string& s : replay.settings)
      if (s.find('=') == std::string::npos || s.find('\n') != std::string::npos) std::abort();
    std::set<std::string> names;
    for (const rebound::ReplayState& s : replay.state) {
      if (!names.insert(s.name).second || s.name.empty()) std::abort();
      if (!rebound::ParseJsonText(s.json, "again").is_object()) std::abort();
    }
    size_t frame = 0;
    double time = 0;
    int line = 0;
    for (const rebound::ScriptCommand& c : replay.commands) {
      if (c.frame >= replay.frames.size() || c.frame < frame) std::abort();
      if (!std::isfinite(c.time) || c.time < time || c.line <= line) std::abort();
      if (c.kind == rebound::ScriptCommand::Kind::Tap) std::abort();
      frame = c.frame;
      time = c.time;
      line = c.line;
    }
    if (replay.endHash && replay.endLine <= line) std::abort();
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    if (m.size() > 400 || m.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
