// One run of the engine as a test drives it: a fresh process context with its frame loop, the log
// captured and kept off the terminal, the build's settings with their defaults, a data folder of
// its own (test programs run in parallel) and the trace written into `trace`; a fixed 60 fps
// clock unless the test brings another. Every fixture that runs frames starts from one, and
// EngineTest is the plain fixture over it.
//
// Sessions live one inside another, never overlapping otherwise (the context's rule). A session
// may be given a data folder instead, one that outlives it, as a relaunch on the same folder
// needs.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/ShippedSettings.h"
#include "support/TempFolder.h"
#include "support/Trace.h"

namespace rebound::testing {

class Session {
 public:
  // How many frames WaitFor runs at the most: tens of seconds of real time, so that only an
  // answer that never comes stops a test.
  static constexpr int kWaitFrames = 20000;

  explicit Session(std::unique_ptr<Clock> clock = nullptr, const std::string& dataFolder = {})
      : folder_(dataFolder.empty() ? std::make_optional<TempFolder>("rebound-session") : std::nullopt),
        dataDir(dataFolder.empty() ? folder_->path() : std::filesystem::path(dataFolder)),
        engine(ctx, clock ? std::move(clock) : std::make_unique<FixedClock>(60.0f)) {
    ctx.log.SetEcho(false);
    ctx.log.SetCapture(true);
    LoadShippedSettings(ctx.settings);
    ctx.dataFolder = dataDir.string();
    ctx.trace.OpenStream(&trace);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The build's assets, shipped and made at build time, as resource roots.
  void AddAssetRoots() {
    ctx.resources.AddRoot(REBOUND_ASSETS_DIR);
    ctx.resources.AddRoot(REBOUND_GENERATED_ASSETS_DIR);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame();
  }
  // Frames until `done` holds, at most `maxFrames` (ten seconds of game time at 60 fps unless
  // told): a wait bounded in game time, for answers that come through the frame loop. True once
  // `done` holds.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) engine.Frame();
    return done();
  }
  // The same for answers from another thread or process (an HTTP answer, a child's reply): each
  // frame is followed by a short sleep, so the wait is real time. True once `done` holds.
  bool WaitFor(const std::function<bool()>& done, int maxFrames = kWaitFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  // The captured log lines holding `text`.
  std::vector<std::string> LogLines(const std::string& text) const {
    std::vector<std::string> out;
    for (const std::string& line : ctx.log.Captured())
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }
  int LogCount(const std::string& text) const { return static_cast<int>(LogLines(text).size()); }
  bool LogHas(const std::string& text) const { return LogCount(text) > 0; }

  // The trace so far (support/Trace.h reads a finished one).
  bool TraceHas(const std::string& fragment) const { return trace.str().find(fragment) != std::string::npos; }
  int TraceCount(const std::string& fragment) const { return Occurrences(trace.str(), fragment); }
  // The lines of `event`, and how many there are.
  std::vector<std::string> Events(const std::string& event) const {
    return LinesWith(trace.str(), EventKey(event));
  }
  int Count(const std::string& event) const { return static_cast<int>(Events(event).size()); }
  // The game time of the first line holding `fragment`, or -1.
  double TimeOf(const std::string& fragment) const {
    const std::vector<double> times = TimesOf(trace.str(), fragment);
    return times.empty() ? -1 : times.front();
  }
  std::vector<double> Times(const std::string& event) const { return EventTimes(trace.str(), event); }

 private:
  std::optional<TempFolder> folder_;  // before the context: whatever it writes on its way out goes with it

 public:
  const std::filesystem::path dataDir;
  std::ostringstream trace;
  Context ctx;
  Engine engine;
};

class EngineTest : public ::testing::Test, public Session {};

// Waits in real time, running no frame, until `done` holds (bounded as WaitFor is): for what
// other threads do between frames. True once `done` holds.
inline bool SleepUntil(const std::function<bool()>& done, int maxPolls = Session::kWaitFrames) {
  for (int i = 0; i < maxPolls && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return done();
}

}  // namespace rebound::testing
