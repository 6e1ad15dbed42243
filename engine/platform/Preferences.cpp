#include "engine/platform/Preferences.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"
#include "engine/platform/JsonText.h"

namespace rebound {

using nlohmann::json;

Preferences::Values Preferences::Parse(std::string_view text, const std::string& source) {
  Values values;
  const json j = ParseJsonText(text, source);
  if (!j.is_object()) throw std::runtime_error(source + ": not a JSON object");
  for (const auto& [k, v] : j.items()) {
    const std::string& key = k;  // clang 14 cannot capture a structured binding
    const auto outOfRange = [&] {
      return std::runtime_error(source + ": the value of " + QuoteInput(key) + " is out of range");
    };
    if (v.is_string()) {
      values[k] = v.get<std::string>();
    } else if (v.is_number_integer()) {
      // Not get<int>() alone: it wraps 2^40 around silently.
      if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t{INT_MAX}
                                 : v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX)
        throw outOfRange();
      values[k] = v.get<int>();
    } else if (v.is_number()) {
      if (!(std::fabs(v.get<double>()) <= std::numeric_limits<float>::max())) throw outOfRange();
      values[k] = v.get<float>();
    }
  }
  return values;
}

void Preferences::CheckText(std::string_view text, const std::string& source) { Parse(text, source); }

void Preferences::Open(const std::string& filePath) {
  path_ = filePath;
  values_.clear();
  read_.clear();
  loadError_.clear();
  // What a write cut short by a crash left; one that cannot go now is tried again next start.
  RemoveStaleTemporaries(filePath);
  try {
    // A file that is not a plain file or is oversized is treated as damaged: kept aside, never
    // waited on or read whole.
    const auto text = ReadFile(filePath, kSettingsFileCap);
    if (!text) return;  // first launch
    values_ = Parse(*text, filePath);
  } catch (const std::exception& e) {
    values_.clear();
    const auto* unusable = dynamic_cast<const UnusableFile*>(&e);
    // Every message names the file once.
    const std::string why = unusable ? filePath + ": " + unusable->reason() : e.what();
    try {
      loadError_ = why + " (kept as " + KeepAside(filePath) + ")";
    } catch (const std::exception& moved) {
      // The damaged file is still in place: this session keeps its values in memory only.
      loadError_ = why + "; " + moved.what() + ", so preferences are not saved";
      path_.clear();
    }
  }
}

bool Preferences::HasKey(std::string_view key) const {
  read_.emplace(key);
  return values_.find(key) != values_.end();
}

std::string Preferences::GetString(std::string_view key, std::string_view def) const {
  read_.emplace(key);
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(def);
}

int Preferences::GetInt(std::string_view key, int def) const {
  read_.emplace(key);
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return def;
}

float Preferences::GetFloat(std::string_view key, float def) const {
  read_.emplace(key);
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return def;
}

void Preferences::SetString(const std::string& key, std::string value) {
  values_[key] = std::move(value);
  Persist();
}
void Preferences::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Persist();
}

namespace {
template <class Values>
json ObjectOf(const Values& values) {
  json j = json::object();
  for (const auto& entry : values) std::visit([&](const auto& x) { j[entry.first] = x; }, entry.second);
  return j;
}
}  // namespace

std::string Preferences::JsonText(const std::vector<std::string>& keys) const {
  Values held;
  for (const std::string& k : keys)
    if (const auto it = values_.find(k); it != values_.end()) held.insert(*it);
  return ObjectOf(held).dump();
}

void Preferences::Persist() {
  if (path_.empty()) return;
  WriteFileAtomic(path_, ObjectOf(values_).dump(1));
}

}  // namespace rebound
