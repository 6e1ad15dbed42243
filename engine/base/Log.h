// The process-wide debug log. The game switches it off at boot; `--log` keeps it on for
// development. Tests can capture lines whatever the switch says.
#pragma once
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace rebound {

class Log {
 public:
  enum class Level { Info, Warning, Error };

  void SetEnabled(bool on) { enabled_ = on || forcedOn_; }
  bool Enabled() const { return enabled_; }
  void ForceOn() { forcedOn_ = enabled_ = true; }
  void SetEcho(bool on) { echo_ = on; }  // print enabled lines to stderr
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<std::string>& Captured() const { return captured_; }
  void ClearCaptured() { captured_.clear(); }
  size_t ErrorCount() const { return errors_; }

  void Write(Level level, std::string_view text);
  void Info(std::string_view text) { Write(Level::Info, text); }
  void Warning(std::string_view text) { Write(Level::Warning, text); }
  void Error(std::string_view text) { Write(Level::Error, text); }

 private:
  bool enabled_ = true;
  bool forcedOn_ = false;
  bool echo_ = true;
  bool capture_ = false;
  size_t errors_ = 0;
  std::vector<std::string> captured_;
};

// Runs a callback into game code so that an exception ends that callback only and is reported
// on the log: nothing a behaviour throws unwinds into the frame loop.
template <class F>
void GuardedCall(Log& log, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    log.Error(std::string(what) + ": " + e.what());
  }
}

}  // namespace rebound
