// Build settings: assets/settings.json holds every key with its default, a user file
// ($XDG_CONFIG_HOME/rebound/settings.json) and `--set key=value` override them. Keys listed as
// secret (keys, passwords, account ids) are never printed: Describe() masks them.
//
// Keys listed as replayable are the ones that shape play (physics, game tuning, the services'
// simulated behaviour): the only settings a replay carries and may set. Everything else, secrets,
// ids, addresses and paths among it, stays with the machine that plays a replay back. A
// replayable key must name a setting and must not be secret.
//
// The defaults file may carry a "types" object: one rule per key, and then every key needs one.
//   {"type": "string"} | {"type": "bool"} | {"type": "choice", "values": ["a", "b"]}
//   {"type": "int" | "float", "min": N, "max": N}   (floats must also be finite)
// Every value, default, user file, --set or Set(), is checked against its key's rule when it
// arrives, so a bad value is an error at start-up that names the key, and the typed getters never
// meet one. In files the JSON type must match the rule; --set text is parsed by the rule.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rebound {

enum class SettingType { String, Bool, Int, Float, Choice };

class Settings {
 public:
  // Throws std::runtime_error with the file name and the reason.
  void LoadDefaults(const std::string& path);
  void LoadDefaultsText(std::string_view jsonText, const std::string& source);
  // A flat JSON object of overrides; a missing file is fine, a bad one throws.
  void LoadOverrides(const std::string& path);
  // "key=value"; unknown keys are an error so typos do not pass silently.
  void ApplyAssignment(std::string_view assignment);
  // Checks the value against the key's rule (std::runtime_error naming the key).
  void Set(const std::string& key, std::string value);

  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  // A key's value, checked when it arrived. Every key has its default in the defaults file, so
  // there is no fallback here: a key that is not defined throws std::runtime_error naming it, and
  // so does a value that does not read as the type (only an untyped key can hold one).
  std::string Get(std::string_view key) const;
  int GetInt(std::string_view key) const;
  float GetFloat(std::string_view key) const;
  bool GetBool(std::string_view key) const;
  bool IsSecret(std::string_view key) const { return secret_.find(key) != secret_.end(); }
  bool IsReplayable(std::string_view key) const { return replayable_.find(key) != replayable_.end(); }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
  }
  std::string Describe() const;  // "key = value" lines, secrets masked

 private:
  struct Rule {
    SettingType kind = SettingType::String;
    double min = 0, max = 0;
    std::vector<std::string> choices;
  };
  // Throws "<source>: setting <key> must be ...", with the value quoted unless the key is secret.
  void Check(const std::string& key, const std::string& value, const std::string& source) const;
  const std::string& Value(std::string_view key) const;
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, Rule, std::less<>> rules_;
  std::set<std::string, std::less<>> secret_;
  std::set<std::string, std::less<>> replayable_;
};

}  // namespace rebound
