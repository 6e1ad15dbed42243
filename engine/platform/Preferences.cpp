#include "engine/platform/Preferences.h"

#include <nlohmann/json.hpp>

#include "engine/platform/Files.h"

namespace rebound {

using nlohmann::json;

void Preferences::Open(const std::string& filePath) {
  path_ = filePath;
  values_.clear();
  loadError_.clear();
  try {
    // A file that is not a plain file or is oversized is treated as damaged: kept aside, never
    // waited on or read whole.
    const auto text = ReadFile(filePath, kSettingsFileCap);
    if (!text) return;  // first launch
    const json j = json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    for (const auto& [k, v] : j.items()) {
      if (v.is_string())
        values_[k] = v.get<std::string>();
      else if (v.is_number_integer())
        values_[k] = v.get<int>();
      else if (v.is_number())
        values_[k] = v.get<float>();
    }
  } catch (const std::exception& e) {
    values_.clear();
    const auto* unusable = dynamic_cast<const UnusableFile*>(&e);
    const std::string why = unusable ? unusable->reason() : e.what();
    try {
      loadError_ = filePath + ": " + why + " (kept as " + KeepAside(filePath) + ")";
    } catch (const std::exception& moved) {
      // The damaged file is still in place: this session keeps its values in memory only.
      loadError_ = filePath + ": " + why + "; " + moved.what() + ", so preferences are not saved";
      path_.clear();
    }
  }
}

std::string Preferences::GetString(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(def);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(def);
}

int Preferences::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return def;
}

float Preferences::GetFloat(std::string_view key, float def) const {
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
void Preferences::SetFloat(const std::string& key, float value) {
  values_[key] = value;
  Persist();
}
void Preferences::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    Persist();
  }
}

void Preferences::Persist() {
  if (path_.empty()) return;
  json j = json::object();
  for (const auto& [k, v] : values_) std::visit([&](const auto& x) { j[k] = x; }, v);
  WriteFileAtomic(path_, j.dump(1));
}

}  // namespace rebound
