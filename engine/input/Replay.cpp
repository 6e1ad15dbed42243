#include "engine/input/Replay.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/base/QuoteInput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"

namespace rebound {
namespace {

// Shortest text that reads back as the same number: a replay compares times exactly.
template <class N>
std::string Exact(N v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

// ---- recording ----

InputRecorder::InputRecorder(Context& ctx, InputSource* inner, std::string header)
    : ctx_(ctx), inner_(inner), header_(std::move(header)) {
  ctx_.trace.StartHash();
}

void InputRecorder::Line(double time, const std::string& command) {
  FlushFrames();
  text_ += Exact(time) + " " + command + "\n";
}

std::string InputRecorder::FramesLine() const {
  if (pendingFrames_ == 0) return "";
  return "frame " + Exact(pendingDt_) + (pendingFrames_ > 1 ? " x" + std::to_string(pendingFrames_) : "") +
         "\n";
}

void InputRecorder::FlushFrames() {
  text_ += FramesLine();
  pendingFrames_ = 0;
}

std::string InputRecorder::Text(std::string_view lateHeader) const {
  return header_ + std::string(lateHeader) + text_ + FramesLine() + "end " + HashText(ctx_.trace.hash()) +
         "\n";
}

void InputRecorder::Feed(Input& input, const Time& time) {
  // A held frame (Device::halted) is a frame like any other to the replay: it is fed, it takes
  // its own step of the clock, and the count-down after a hold is measured in those steps.
  const float dt = ctx_.device.halted() ? time.heldDeltaTime : time.unscaledDeltaTime;
  if (pendingFrames_ > 0 && pendingDt_ != dt) FlushFrames();
  pendingDt_ = dt;
  ++pendingFrames_;
  // The events before this frame, taken before any source feeds it: the replay takes its own at
  // the same point. Game time stands still while paused, and so does this.
  if (time.time >= nextHashAt_) {
    Line(time.time, "hash " + HashText(ctx_.trace.hash()));
    nextHashAt_ = std::floor(time.time) + 1;
  }

  // What the game will read this frame is the input's state once every source has fed it; it is
  // written as the finger calls that give that same state from the state the frame began with.
  const bool wasHeld = input.touchCount() > 0;  // after BeginFrame: a held touch, or none
  const Vec2 was = wasHeld ? input.GetTouch(0).position : Vec2{};
  const bool quitBefore = ctx_.device.quitRequested;
  const bool heldBefore = ctx_.device.paused || ctx_.device.inBackground;
  const int countdownBefore = ctx_.device.resumeCountdown;
  if (inner_) inner_->Feed(input, time);
  const double t = time.time;
  auto at = [](Vec2 p) { return Exact(p.x) + " " + Exact(p.y); };
  if (input.touchCount() > 0) {
    const Touch& touch = input.GetTouch(0);
    switch (touch.phase) {
      case TouchPhase::Began:
        if (wasHeld) Line(t, "up");
        Line(t, "down " + at(touch.position));
        break;
      case TouchPhase::Moved:
        Line(t, "move " + at(touch.position));
        break;
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        if (!wasHeld)
          Line(t, "down " + at(touch.position));
        else if (touch.position.x != was.x || touch.position.y != was.y)
          Line(t, "move " + at(touch.position));
        Line(t, "up");
        break;
    }
  }
  if (input.GetKeyDown(KeyCode::Escape)) Line(t, "back");
  for (const Click& click : input.clicks()) {
    if (click.control == Handle{})
      Line(t, "click " + click.name);
    else
      Line(t, "tapped " + std::to_string(click.control.index) + " " +
                  std::to_string(click.control.generation) + " " + click.name);
  }
  if (!quitBefore && ctx_.device.quitRequested) Line(t, "quit");
  const bool held = ctx_.device.paused || ctx_.device.inBackground;
  if (held != heldBefore) {
    Line(t, held ? "pause" : "resume");
  } else if (!held && ctx_.device.resumeCountdown > countdownBefore) {
    // A whole stay away seen in one poll: the window started the count-down itself.
    Line(t, "pause");
    Line(t, "resume");
  }
}

std::string HashText(uint64_t hash) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

std::string RecordingHeader(uint32_t seed, const Settings& settings, const Settings& defaults,
                            std::vector<std::string>* leftOut) {
  std::string header =
      "# rebound replay: play it with rebound --headless --replay FILE\nseed " + std::to_string(seed) + "\n";
  for (const std::string& key : settings.Keys()) {
    if (settings.IsSecret(key)) continue;
    const std::string value = settings.Get(key);
    if (defaults.Has(key) && defaults.Get(key) == value) continue;
    if (!settings.IsReplayable(key)) {
      if (leftOut) leftOut->push_back(key);
      continue;
    }
    if (value.find_first_of("\r\n") != std::string::npos)
      throw std::runtime_error("cannot record the setting " + key + ": its value holds a line break");
    header += "set " + key + "=" + value + "\n";
  }
  return header;
}

// ---- playback ----

float ReplayClock::NextFrame() {
  // Past the recorded frames the run has nothing left to replay; the caller stops there.
  if (next_ >= replay_.frames.size()) return replay_.frames.empty() ? 0 : replay_.frames.back();
  return replay_.frames[next_++];
}

ReplayInput::ReplayInput(Context& ctx, const Replay& replay) : ctx_(ctx), replay_(replay) {
  ctx_.trace.StartHash();
}

void ReplayInput::OutOfStep(int line, const std::string& why) const {
  throw std::runtime_error(replay_.source + ":" + std::to_string(line) +
                           ": the replay went out of step at frame " + std::to_string(ctx_.time.frameCount) +
                           ": " + why);
}

void ReplayInput::CheckEnd() const {
  if (!replay_.endHash) return;
  if (frame_ < replay_.frames.size())
    OutOfStep(replay_.endLine, "the game quit after " + std::to_string(frame_) + " of the recording's " +
                                   std::to_string(replay_.frames.size()) + " frames");
  if (*replay_.endHash != ctx_.trace.hash())
    OutOfStep(replay_.endLine, "its events from frame " + std::to_string(agreedAt_) +
                                   " to the end differ from the recorded run's");
}

void ReplayInput::Feed(Input& input, const Time& time) {
  const size_t frame = frame_++;
  const uint64_t hash = ctx_.trace.hash();  // before anything of this frame, as recorded
  while (next_ < replay_.commands.size() && replay_.commands[next_].frame == frame) {
    const ScriptCommand& c = replay_.commands[next_++];
    auto outOfStep = [&](const std::string& why) { OutOfStep(c.line, why); };
    if (c.time != time.time)
      outOfStep("recorded at game time " + Exact(c.time) + ", replayed at " + Exact(time.time));
    if (ApplyInputCommand(input, c)) continue;
    switch (c.kind) {
      case ScriptCommand::Kind::Tap:  // refused by the parser in replays
        input.SetFinger(true, kScriptTouchPosition);
        break;
      case ScriptCommand::Kind::Tapped: {
        const Handle h{c.slot, c.generation, ctx_.world.id()};
        const auto* go = dynamic_cast<const GameObject*>(ctx_.world.Resolve(h));
        if (!go || go->name() != c.control)
          outOfStep("the tapped control " + InputExcerpt(c.control) + " is not in world slot " +
                    std::to_string(c.slot));
        input.QueueClick(h, c.control);
        break;
      }
      case ScriptCommand::Kind::Quit:
        ctx_.device.Quit();
        break;
      // As the window's focus and background events hold the game: from the next frame.
      case ScriptCommand::Kind::Pause:
        ctx_.device.paused = true;
        break;
      // A count-down follows every hold; started here, it also follows a pause and resume of
      // one frame (a stay away that the window saw in one poll).
      case ScriptCommand::Kind::Resume:
        ctx_.device.paused = false;
        ctx_.device.resumeCountdown = Device::kResumeCountdownFrom;
        break;
      case ScriptCommand::Kind::Hash:
        if (c.hash != hash)
          outOfStep("its events from frame " + std::to_string(agreedAt_) + " to frame " +
                    std::to_string(time.frameCount - 1) + " differ from the recorded run's");
        agreedAt_ = time.frameCount;
        break;
      default:
        break;
    }
  }
}

}  // namespace rebound
