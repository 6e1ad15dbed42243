// The process-wide debug log. The game switches it off at boot; `--log` keeps it on for
// development. Tests can capture lines whatever the switch says.
//
// The game's lines may carry colour markup, "<color=red>text</color>" (a colour name or
// "#rrggbb", nested as tags nest). Echoed to a terminal it becomes the terminal's colours; to
// anything else (a file, a pipe) the tags are dropped and the text stays. Captured lines keep
// the markup as it was written.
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
  int terminal_ = -1;  // whether stderr is a terminal; -1: not asked yet (asked at the first echo)
  size_t errors_ = 0;
  std::vector<std::string> captured_;
};

// `text` with its colour markup as escape sequences for a terminal (`terminal`), or with the
// tags dropped. A tag that is not colour markup, or an unclosed "<color", is left as text.
std::string RenderColourMarkup(std::string_view text, bool terminal);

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
