/*
 * Keeps all settings as text in one map and converts them when they are read. Defaults must be
 * loaded first, because LoadOverrides and ApplyAssignment accept only keys already in the map; a
 * later write to a key replaces the earlier one. Loading throws on malformed input, while the
 * typed getters fall back to the caller's default.
 */
#include "engine/core/Settings.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/platform/Files.h"

namespace rebound {

using nlohmann::json;

namespace {

// Strings are stored without their JSON quotes, so 5 and "5" both become the text 5 and read alike
// through GetInt.
std::string ToText(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

json ParseObject(std::string_view text, const std::string& source) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    // Not e.what(): it quotes the text around the error, which may be a secret's value.
    throw std::runtime_error(source + ": not valid JSON (at byte " + std::to_string(e.byte) + ")");
  }
  // Valid JSON may also be a bare number or an array, which the key lookups in the callers could
  // not handle.
  if (!j.is_object()) throw std::runtime_error(source + ": settings must be a JSON object");
  return j;
}

}  // namespace

void Settings::LoadDefaults(const std::string& path) {
  const auto text = ReadFile(path, kSettingsFileCap);
  if (!text) throw std::runtime_error(path + ": cannot read the settings file: no such file");
  LoadDefaultsText(*text, path);
}

void Settings::LoadDefaultsText(std::string_view text, const std::string& source) {
  const json j = ParseObject(text, source);
  // contains must run first: operator[] on a const json is undefined for an absent key.
  if (!j.contains("settings") || !j["settings"].is_object())
    throw std::runtime_error(source + ": missing the \"settings\" object");
  for (const auto& [k, v] : j["settings"].items()) {
    if (v.is_object() || v.is_array())
      throw std::runtime_error(source + ": setting " + k + " must be a scalar");
    values_[k] = ToText(v);
  }
  // The list is optional, and entries that are not strings are skipped. A key may be listed
  // without having a value.
  if (j.contains("secret")) {
    if (!j["secret"].is_array()) throw std::runtime_error(source + ": \"secret\" must be an array of keys");
    for (const json& k : j["secret"])
      if (k.is_string()) secret_.insert(k.get<std::string>());
  }
}

void Settings::LoadOverrides(const std::string& path) {
  const auto text = ReadFile(path, kSettingsFileCap);
  if (!text) return;
  const json j = ParseObject(*text, path);
  for (const auto& [k, v] : j.items()) {
    if (!Has(k)) throw std::runtime_error(path + ": unknown setting " + k);
    if (v.is_object() || v.is_array())
      throw std::runtime_error(path + ": setting " + k + " must be a scalar");
    values_[k] = ToText(v);
  }
}

// Splits at the first '=', so "a=b=c" sets a to "b=c" and "a=" sets it to empty text; "=x" is
// rejected for its empty key.
void Settings::ApplyAssignment(std::string_view a) {
  const size_t eq = a.find('=');
  if (eq == std::string_view::npos || eq == 0)
    throw std::runtime_error("--set expects KEY=VALUE");  // the argument may be a secret: not echoed
  const std::string key(a.substr(0, eq));
  if (!Has(key)) throw std::runtime_error("--set: unknown setting " + key);
  values_[key] = std::string(a.substr(eq + 1));
}

// Unlike the override paths, this accepts a key that has no default and adds it.
void Settings::Set(const std::string& key, std::string value) { values_[key] = std::move(value); }

std::string Settings::Get(std::string_view key, std::string_view def) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::string(def) : it->second;
}

int Settings::GetInt(std::string_view key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  int v = def;
  const std::string& s = it->second;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be a number in int range: for "12px" parsing stops after 2 characters, so
  // def is returned. Leading spaces or a plus sign also give def.
  return ec == std::errc() && p == s.data() + s.size() ? v : def;
}

float Settings::GetFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  try {
    size_t used = 0;
    const float v = std::stof(it->second, &used);
    // stof stops at the first unusable character: "1.5x" uses 3 of 4 characters and gives def.
    // Empty or out-of-range text throws and ends in the handler below.
    return used == it->second.size() ? v : def;
  } catch (const std::exception&) {
    return def;
  }
}

bool Settings::GetBool(std::string_view key, bool def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  // The match is exact and case-sensitive, so "TRUE" or "yes" gives def.
  if (it->second == "true" || it->second == "1") return true;
  if (it->second == "false" || it->second == "0") return false;
  return def;
}

std::string Settings::Describe() const {
  std::string out;
  // Masking depends on the key alone, so a value replaced by an override stays hidden. Lines come
  // out in key order, as the map is sorted.
  for (const auto& [k, v] : values_) out += k + " = " + (IsSecret(k) ? std::string("<secret>") : v) + "\n";
  return out;
}

}  // namespace rebound
