// Recording a run as a replay and playing one back (the format is in engine/input/Script.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/input/Script.h"

namespace rebound {

// Writes what the frame loop's input received each frame, whatever fed it (window, script, bot),
// as replay lines, and the trace's hash as a frame begins, once a second of game time and at the
// end. It wraps the run's input source and starts the trace's hash (Trace::StartHash): make it
// before the game makes its first trace line.
class InputRecorder : public InputSource {
 public:
  // `header` holds the seed, set and state lines (RecordingHeader).
  InputRecorder(Context& ctx, InputSource* inner, std::string header);
  void Feed(Input& input, const Time& time) override;
  // The replay so far: the header, then `lateHeader` (header lines only known once the run is
  // over), the frames with their input, and the end line with the trace's hash as it is now.
  std::string Text(std::string_view lateHeader = {}) const;

 private:
  void Line(double time, const std::string& command);
  // Frames of one duration are written as one line, once a different one or an input comes.
  std::string FramesLine() const;
  void FlushFrames();
  Context& ctx_;
  InputSource* inner_;
  std::string header_;
  std::string text_;  // the frames and their input
  float pendingDt_ = 0;
  uint64_t pendingFrames_ = 0;
  double nextHashAt_ = 1;  // game time
};

// "seed N" and one "set KEY=VALUE" line per replayable setting whose value differs from
// `defaults` (Settings::IsReplayable). The other keys that differ, secrets aside, go to
// `leftOut` when given: a replay never carries them. Throws when a value holds a line break (it
// could not be read back).
std::string RecordingHeader(uint32_t seed, const Settings& settings, const Settings& defaults,
                            std::vector<std::string>* leftOut = nullptr);

// A trace hash as a replay writes it: 16 lowercase hexadecimal digits.
std::string HashText(uint64_t hash);

// Plays a replay back: the clock hands out its frame times, the source its commands, each in the
// frame it was recorded in. Throws std::runtime_error when the run goes out of step with the file:
// "<file>:<line>: the replay went out of step at frame N: <why>", N the trace's frame.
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
  // Starts the trace's hash, as the recorder did: make it before the game's first trace line.
  ReplayInput(Context& ctx, const Replay& replay);
  void Feed(Input& input, const Time& time) override;
  // Once the frames have run: throws when the run ended early or its trace's hash is not the
  // file's end line (a file without one is not checked).
  void CheckEnd() const;

 private:
  [[noreturn]] void OutOfStep(int line, const std::string& why) const;
  Context& ctx_;
  const Replay& replay_;
  size_t frame_ = 0;
  size_t next_ = 0;
  uint64_t agreedAt_ = 0;  // the trace's frame of the last hash that agreed
};

}  // namespace rebound
