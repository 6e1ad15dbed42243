// Recording a run as a replay and playing one back (the format is in engine/input/Script.h).
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/input/Script.h"

namespace rebound {

// Writes what the frame loop's input received each frame, whatever fed it (window, script, bot),
// as replay lines. It wraps the run's input source; Text() is the replay so far.
class InputRecorder : public InputSource {
 public:
  // `header` holds the seed and set lines (RecordingHeader).
  InputRecorder(Context& ctx, InputSource* inner, std::string header);
  void Feed(Input& input, const Time& time) override;
  std::string Text() const;

 private:
  void Line(double time, const std::string& command);
  // Frames of one duration are written as one line, once a different one or an input comes.
  std::string FramesLine() const;
  void FlushFrames();
  Context& ctx_;
  InputSource* inner_;
  std::string text_;
  float pendingDt_ = 0;
  uint64_t pendingFrames_ = 0;
};

// "seed N" and one "set KEY=VALUE" line per setting whose value differs from `defaults`, secrets
// left out. Throws when a value holds a line break (it could not be read back).
std::string RecordingHeader(uint32_t seed, const Settings& settings, const Settings& defaults);

// Plays a replay back: the clock hands out its frame times, the source its commands, each in the
// frame it was recorded in. Throws std::runtime_error when the run goes out of step with the file.
class ReplayClock : public Clock {
 public:
  explicit ReplayClock(const Replay& replay) : replay_(replay) {}
  float NextFrame() override;

 private:
  const Replay& replay_;
  size_t next_ = 0;
};

class ReplayInput : public InputSource {
 public:
  ReplayInput(Context& ctx, const Replay& replay) : ctx_(ctx), replay_(replay) {}
  void Feed(Input& input, const Time& time) override;

 private:
  Context& ctx_;
  const Replay& replay_;
  size_t frame_ = 0;
  size_t next_ = 0;
};

}  // namespace rebound
