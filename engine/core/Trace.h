// The game's event trace: one JSON object per line with "frame", "t" (game time) and "event",
// then the event's own fields in the order given. Off unless a sink is opened.
//   ctx.trace.Emit("score").Int("score", 12).Int("stage", 0);
#pragma once
#include <cstdint>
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
  void Close();
  bool enabled() const { return out_ != nullptr; }
  uint64_t lines() const { return lines_; }

  Line Emit(std::string_view event);

 private:
  friend class Line;
  void Write(const std::string& line);
  const struct Time& time_;  // stamps each line
  std::unique_ptr<std::ostream> file_;
  std::ostream* out_ = nullptr;
  uint64_t lines_ = 0;
};

std::string JsonQuote(std::string_view s);

}  // namespace rebound
