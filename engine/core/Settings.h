// Build settings: assets/settings.json holds every key with its default, a user file
// ($XDG_CONFIG_HOME/rebound/settings.json) and `--set key=value` override them. Keys listed as
// secret (keys, passwords, account ids) are never printed: Describe() masks them.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace rebound {

class Settings {
 public:
  // Throws std::runtime_error with the file name and the reason.
  void LoadDefaults(const std::string& path);
  void LoadDefaultsText(std::string_view jsonText, const std::string& source);
  // A flat JSON object of overrides; a missing file is fine, a bad one throws.
  void LoadOverrides(const std::string& path);
  // "key=value"; unknown keys are an error so typos do not pass silently.
  void ApplyAssignment(std::string_view assignment);
  void Set(const std::string& key, std::string value);

  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  std::string Get(std::string_view key, std::string_view def = {}) const;
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  bool GetBool(std::string_view key, bool def = false) const;
  bool IsSecret(std::string_view key) const { return secret_.find(key) != secret_.end(); }
  std::string Describe() const;  // "key = value" lines, secrets masked

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::set<std::string, std::less<>> secret_;
};

}  // namespace rebound
