// The game's event trace: one JSON object per line with "frame", "t" (game time) and "event",
// then the event's own fields in the order given. Off unless a sink is opened.
//   ctx.trace.Emit("score").Int("score", 12).Int("stage", 0);
#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace rebound {

class Trace {
 public:
  class Line {
   public:
    Line(Trace* t, std::string text) : trace_(t), text_(std::move(text)) {}
    Line(Line&& o) noexcept : trace_(o.trace_), text_(std::move(o.text_)) { o.trace_ = nullptr; }
    Line(const Line&) = delete;
    ~Line();
    Line& Int(std::string_view key, int64_t v);
    Line& Float(std::string_view key, double v);
    Line& Bool(std::string_view key, bool v);
    Line& Str(std::string_view key, std::string_view v);
    // `json` is written as it is: the caller's text must be one valid JSON value.
    Line& Raw(std::string_view key, std::string_view json);

   private:
    Trace* trace_;
    std::string text_;
  };

  explicit Trace(const struct Time& time) : time_(time) {}
  ~Trace();
  void OpenFile(const std::string& path);  // "-" is stdout; throws when the file cannot be opened
  void OpenStream(std::ostream* out);      // not owned
  // Flushes and closes the sink; a sink that fails then has its error() too.
  void Close();
  // From now on lines are made even with no sink open, and hashed from a fresh start: a
  // recording and its replay compare runs by it.
  void StartHash() {
    hashing_ = true;
    hash_ = kHashBasis;
  }
  bool enabled() const { return out_ != nullptr || hashing_; }
  uint64_t lines() const { return lines_; }
  // FNV-1a over every line made so far, each with its '\n', whether or not a sink took it.
  uint64_t hash() const { return hash_; }
  // Why the sink could not take a line ("cannot write the trace file F: reason"); the sink is
  // closed then, so the rest of the run writes nothing that would pass for a whole trace. The
  // frame loop stops with it (Engine.h). Empty while every line got through.
  const std::string& error() const { return error_; }

  Line Emit(std::string_view event);

 private:
  friend class Line;
  void Write(const std::string& line);
  void Failed();
  const struct Time& time_;  // stamps each line
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
  std::string name_;  // of the sink, for error()
  bool hashing_ = false;
  uint64_t lines_ = 0;
  static constexpr uint64_t kHashBasis = 14695981039346656037ull;  // FNV-1a's
  uint64_t hash_ = kHashBasis;
  std::string error_;
};

std::string JsonQuote(std::string_view s);

}  // namespace rebound
