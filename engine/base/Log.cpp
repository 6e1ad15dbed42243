/*
 * Writes log lines and renders their colour markup. Log::Write counts errors, captures the raw
 * line, then passes the text through RenderColourMarkup if it is to be echoed. That function scans
 * once from left to right with a stack of open colours, each kept as the parameter string
 * ColourParameters returned for it.
 */
#include "engine/base/Log.h"

#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace rebound {
namespace {

constexpr std::string_view kOpen = "<color=", kClose = "</color>", kReset = "\x1b[0m";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The terminal's select-graphic-rendition parameters for a markup colour; empty for one it has
// no name for. Names take the 16 colours every terminal has; "#rrggbb" (or "#rrggbbaa", alpha
// ignored) is sent as 24-bit colour.
std::string ColourParameters(std::string_view value) {
  // One matching pair of quotes is removed; the size check keeps a lone quote from counting as
  // both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value.front() == '#' && (value.size() == 7 || value.size() == 9)) {
    std::string out = "38;2";
    for (size_t i = 1; i < 7; i += 2) {
      const int hi = HexDigit(value[i]), lo = HexDigit(value[i + 1]);
      if (hi < 0 || lo < 0) return {};
      // "#ff8000" ends as "38;2;255;128;0".
      out += ';' + std::to_string(hi * 16 + lo);
    }
    return out;
  }
  static const std::pair<std::string_view, std::string_view> kNames[] = {
      {"black", "30"},  {"red", "31"},      {"maroon", "31"},    {"green", "32"},   {"lime", "92"},
      {"yellow", "93"}, {"olive", "33"},    {"brown", "33"},     {"orange", "33"},  {"blue", "34"},
      {"navy", "34"},   {"darkblue", "34"}, {"lightblue", "94"}, {"magenta", "35"}, {"fuchsia", "35"},
      {"purple", "35"}, {"cyan", "36"},     {"aqua", "36"},      {"teal", "36"},    {"white", "97"},
      {"silver", "37"}, {"grey", "90"},     {"gray", "90"},
  };
  // The match is exact, so "Red" finds nothing and its tag adds no colour.
  for (const auto& [name, sgr] : kNames)
    if (value == name) return std::string(sgr);
  return {};
}

std::string Sgr(const std::string& parameters) { return "\x1b[" + parameters + "m"; }

}  // namespace

std::string RenderColourMarkup(std::string_view text, bool terminal) {
  std::string out;
  out.reserve(text.size());
  std::vector<std::string> open;  // the colours of the tags open now, innermost last
  size_t at = 0;
  while (at < text.size()) {
    const size_t tag = text.find('<', at);
    out.append(text.substr(at, tag == std::string_view::npos ? std::string_view::npos : tag - at));
    if (tag == std::string_view::npos) break;
    const std::string_view rest = text.substr(tag);
    if (rest.substr(0, kClose.size()) == kClose) {
      // A closing tag with nothing open is dropped from the text all the same.
      if (!open.empty()) {
        open.pop_back();
        if (terminal) {
          // The reset clears the enclosing colour as well, so that one has to be sent again.
          out += kReset;
          // Back to the enclosing tag's colour, skipping tags that named none.
          for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (!it->empty()) {
              out += Sgr(*it);
              break;
            }
        }
      }
      at = tag + kClose.size();
      continue;
    }
    const size_t end = rest.find('>');
    if (rest.substr(0, kOpen.size()) != kOpen || end == std::string_view::npos) {
      // Only the '<' is copied, so a real tag later in the same text is still found.
      out += '<';
      at = tag + 1;
      continue;
    }
    // An unknown colour is pushed too, as an empty string, so that its closing tag pops it and not
    // the enclosing colour.
    open.push_back(ColourParameters(rest.substr(kOpen.size(), end - kOpen.size())));
    if (terminal && !open.back().empty()) out += Sgr(open.back());
    at = tag + end + 1;
  }
  if (terminal && !open.empty()) out += kReset;  // an unclosed tag colours nothing after the line
  return out;
}

void Log::Write(Level level, std::string_view text) {
  // Counted before the switches are looked at, so ErrorCount also covers errors that are neither
  // captured nor printed.
  if (level == Level::Error) ++errors_;
  const char* prefix = level == Level::Info ? "" : level == Level::Warning ? "warning: " : "error: ";
  if (capture_) captured_.push_back(std::string(prefix) + std::string(text));
  if (!enabled_ || !echo_) return;
  if (terminal_ < 0) terminal_ = ::isatty(STDERR_FILENO) ? 1 : 0;
  const std::string shown = RenderColourMarkup(text, terminal_ == 1);
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(shown.size()), shown.data());
}

}  // namespace rebound
