#include "engine/core/Trace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "engine/base/Time.h"

namespace rebound {

std::string JsonQuote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

namespace {
std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
}  // namespace

Trace::~Trace() { Close(); }

void Trace::OpenFile(const std::string& path) {
  Close();
  if (path == "-") {
    out_ = &std::cout;
    name_ = "the trace on stdout";
    return;
  }
  auto f = std::make_unique<std::ofstream>(path, std::ios::trunc);
  if (!*f) throw std::runtime_error("cannot open the trace file " + path);
  out_ = f.get();
  file_ = std::move(f);
  name_ = "the trace file " + path;
}

void Trace::OpenStream(std::ostream* out) {
  Close();
  out_ = out;
  name_ = "the trace";
}

void Trace::Failed() {
  // The stream keeps no reason of its own; the failed write or flush has just set errno.
  const int err = errno;
  error_ = "cannot write " + name_ + (err ? std::string(": ") + std::strerror(err) : std::string());
  out_ = nullptr;
  file_.reset();
}

void Trace::Close() {
  if (!out_) return;
  errno = 0;
  out_->flush();
  if (file_) file_->close();
  if (!*out_) {
    Failed();
    return;
  }
  out_ = nullptr;
  file_.reset();
}

Trace::Line Trace::Emit(std::string_view event) {
  if (!enabled()) return Line(nullptr, {});
  const Time& t = time_;
  return Line(this, "{\"frame\":" + std::to_string(t.frameCount) + ",\"t\":" + Number(t.time) +
                        ",\"event\":" + JsonQuote(event));
}

void Trace::Write(const std::string& line) {
  if (!enabled()) return;
  for (const char c : line + "}\n") {
    hash_ ^= static_cast<unsigned char>(c);
    hash_ *= 1099511628211ull;  // FNV-1a's prime
  }
  ++lines_;
  if (!out_) return;
  // Flushed by line: whoever follows the file while the game runs (a test watching a window, a
  // pipe into a filter that stops early) sees each event when it happens, not at exit; and a
  // full disk is seen at the line it cut.
  errno = 0;
  *out_ << line << "}" << std::endl;
  if (!*out_) Failed();
}

Trace::Line::~Line() {
  if (trace_) trace_->Write(text_);
}

Trace::Line& Trace::Line::Int(std::string_view key, int64_t v) {
  if (trace_) text_ += "," + JsonQuote(key) + ":" + std::to_string(v);
  return *this;
}
Trace::Line& Trace::Line::Float(std::string_view key, double v) {
  if (trace_) text_ += "," + JsonQuote(key) + ":" + Number(v);
  return *this;
}
Trace::Line& Trace::Line::Bool(std::string_view key, bool v) {
  if (trace_) text_ += "," + JsonQuote(key) + ":" + (v ? "true" : "false");
  return *this;
}
Trace::Line& Trace::Line::Str(std::string_view key, std::string_view v) {
  if (trace_) text_ += "," + JsonQuote(key) + ":" + JsonQuote(v);
  return *this;
}
Trace::Line& Trace::Line::Raw(std::string_view key, std::string_view json) {
  if (trace_) text_ += "," + JsonQuote(key) + ":" + std::string(json);
  return *this;
}

}  // namespace rebound
