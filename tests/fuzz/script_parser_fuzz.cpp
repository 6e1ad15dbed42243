// libFuzzer target for the input script and replay parser: any text gives commands or one runtime_error,
// whose message is one bounded line. What it accepts has times in order, finite and non-negative.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/input/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const auto commands = rebound::ParseScript(text, "fuzz");
    double last = 0;
    for (const rebound::ScriptCommand& c : commands) {
      if (!std::isfinite(c.time) || c.time < last) std::abort();
      if (c.kind == rebound::ScriptCommand::Kind::Click && c.control.empty()) std::abort();
      last = c.time;
    }
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    if (m.size() > 400 || m.find('\n') != std::string::npos) std::abort();
  }
  // The same text as a replay: its commands belong to frames it holds, within the frame bound.
  try {
    const rebound::Replay replay = rebound::ParseReplay(text, "fuzz");
    if (replay.frames.empty() || replay.frames.size() > rebound::kMaxReplayFrames) std::abort();
    for (const rebound::ScriptCommand& c : replay.commands)
      if (c.frame >= replay.frames.size() || c.kind == rebound::ScriptCommand::Kind::Tap) std::abort();
  } catch (const std::runtime_error& e) {
    const std::string m = e.what();
    if (m.size() > 400 || m.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
