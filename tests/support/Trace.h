// Reading the trace as the tests look through it: one JSON object a line, "t" the game time and
// "event" the kind of line. The helpers take the trace's text, so they read a finished run's
// trace as well as a session's (support/Session.h) while it runs.
#pragma once
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace rebound::testing {

// What marks a line of `event`: `"event":"<event>"`.
inline std::string EventKey(const std::string& event) { return "\"event\":\"" + event + "\""; }

// The lines holding `fragment`, in order.
inline std::vector<std::string> LinesWith(const std::string& trace, const std::string& fragment) {
  std::vector<std::string> out;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);)
    if (line.find(fragment) != std::string::npos) out.push_back(line);
  return out;
}

// How often `fragment` occurs.
inline int Occurrences(const std::string& trace, const std::string& fragment) {
  int n = 0;
  for (size_t at = trace.find(fragment); at != std::string::npos; at = trace.find(fragment, at + 1)) ++n;
  return n;
}

// The number `key` holds in `line`; NAN when it holds none.
inline double NumberField(const std::string& line, const std::string& key) {
  const size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? NAN : std::stod(line.substr(at + key.size() + 3));
}

// The game times of the lines holding `fragment`.
inline std::vector<double> TimesOf(const std::string& trace, const std::string& fragment) {
  std::vector<double> out;
  for (const std::string& line : LinesWith(trace, fragment))
    if (const double t = NumberField(line, "t"); !std::isnan(t)) out.push_back(t);
  return out;
}
inline std::vector<double> EventTimes(const std::string& trace, const std::string& event) {
  return TimesOf(trace, EventKey(event));
}

}  // namespace rebound::testing
