// The preference store: string keys mapped to string, int or float values, kept in one JSON
// file in the data folder (floats only as a file holds them: read, and written back with the
// rest, never set). Every Set writes the file atomically (and throws when it cannot); a damaged
// file is kept aside (KeepAside: ".bad", ".bad2", ...) and the store starts empty, with the
// reason in LoadError(). If it cannot be moved, the store stays in memory for the session. Open
// first removes the temporaries a write cut short by a crash left beside the file.
#pragma once
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rebound {

class Preferences {
 public:
  Preferences() = default;  // in memory only, until Open
  void Open(const std::string& filePath);

  bool HasKey(std::string_view key) const;
  std::string GetString(std::string_view key, std::string_view def = {}) const;
  int GetInt(std::string_view key, int def = 0) const;
  float GetFloat(std::string_view key, float def = 0) const;
  void SetString(const std::string& key, std::string value);
  void SetInt(const std::string& key, int value);
  const std::string& LoadError() const { return loadError_; }
  const std::string& path() const { return path_; }

  // The keys asked for (HasKey, Get*) since Open, held or not: what a recording carries.
  std::vector<std::string> KeysRead() const { return {read_.begin(), read_.end()}; }
  // Of `keys`, those the store holds with their values, as one JSON object on one line: a file
  // Open reads back to the same values.
  std::string JsonText(const std::vector<std::string>& keys) const;
  // Throws std::runtime_error naming `source` when Open would take `text` for a damaged file.
  static void CheckText(std::string_view text, const std::string& source);

 private:
  using Value = std::variant<std::string, int, float>;
  using Values = std::map<std::string, Value, std::less<>>;
  static Values Parse(std::string_view text, const std::string& source);
  void Persist();
  Values values_;
  mutable std::set<std::string, std::less<>> read_;
  std::string path_;
  std::string loadError_;
};

}  // namespace rebound
