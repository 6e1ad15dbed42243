/*
 * Turns analytics values and Flurry enums into text, and gives the event map its keyed insert and
 * lookup. Both map methods scan the entry vector from the front, so insertion order is kept and
 * the cost of a call grows with the number of entries.
 */
#include "engine/services/Analytics.h"

#include <algorithm>

namespace rebound {

std::string AnalyticsValueText(const AnalyticsValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int32_t>(&v)) return std::to_string(*i);
  return {};
}

void AnalyticsMap::Set(std::string key, AnalyticsValue value) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  if (it != entries_.end()) {
    // The entry keeps its position: setting a, b, then a again leaves the order a, b.
    it->second = std::move(value);
  } else {
    entries_.emplace_back(std::move(key), std::move(value));
  }
}

const AnalyticsValue* AnalyticsMap::Find(std::string_view key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
  // The pointer refers into the vector, so a later Set that adds a key can invalidate it.
  return it == entries_.end() ? nullptr : &it->second;
}

const char* ToString(FlurryClient::LogLevel level) {
  switch (level) {
    case FlurryClient::LogLevel::Verbose:
      return "verbose";
    case FlurryClient::LogLevel::Debug:
      return "debug";
    case FlurryClient::LogLevel::Info:
      return "info";
    case FlurryClient::LogLevel::Warn:
      return "warn";
    case FlurryClient::LogLevel::Error:
      return "error";
    case FlurryClient::LogLevel::Assert:
      return "assert";
  }
  return "?";
}

const char* ToString(FlurryClient::Gender gender) {
  switch (gender) {
    case FlurryClient::Gender::Male:
      return "male";
    case FlurryClient::Gender::Female:
      return "female";
    case FlurryClient::Gender::Unknown:
      return "unknown";
  }
  return "?";
}

}  // namespace rebound
