/*
 * Keeps each setting as text in one map and turns it into a bool, int or float when it is asked
 * for. Defaults must be loaded first: they fill the values, the rules and the key lists, and both
 * the override file and the command line refuse a key that the values do not hold yet. A value
 * from a file has its JSON type compared with the rule and is then flattened to text; text from
 * the other sources goes straight to the rule check. That check comes before the store on every
 * path, so a refused value leaves the key's earlier one in place.
 */
#include "engine/platform/Settings.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/base/Numbers.h"
#include "engine/platform/Files.h"
#include "engine/platform/JsonText.h"

namespace rebound {

using nlohmann::json;

namespace {

// A string comes out without its JSON quotes, anything else as its JSON text: true gives "true", 5
// gives "5" and null gives "null".
std::string ToText(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

json ParseObject(std::string_view text, const std::string& source) {
  // Never the library's message: it quotes the text around the error, which may be a secret's value.
  json j = ParseJsonText(text, source);
  if (!j.is_object()) throw std::runtime_error(source + ": settings must be a JSON object");
  return j;
}

// The whole text as a number, nothing before or after it: "-9.81x", " 1" and "+1" do not read.
template <class N>
bool ReadNumber(std::string_view s, N& out) {
  const auto [p, ec] = FromChars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Infinity and NaN count as unreadable, so the range comparisons made on the result only meet
// ordinary numbers.
std::optional<double> ReadFinite(std::string_view s) {
  double v = 0;
  if (!ReadNumber(s, v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Empty means unreadable, which keeps it apart from false. The match is exact: "True", "yes" and
// an empty text do not read.
std::optional<bool> ReadBool(std::string_view s) {
  if (s == "true" || s == "1") return true;
  if (s == "false" || s == "0") return false;
  return std::nullopt;
}

// A double that holds a whole number is dumped with a trailing ".0", which would look odd in a
// message about an int's range: 10.0 becomes "10", while 0.5 stays as it is.
std::string NumberText(double v) {
  std::string s = json(v).dump();
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

// Does the JSON value have the type its rule asks for? Files must say what they mean: "5" for an
// int, or 5 for a string, is a mistake worth reporting.
bool JsonTypeFits(const json& v, SettingType kind) {
  switch (kind) {
    case SettingType::Bool:
      return v.is_boolean();
    // 5.0 is refused here, since JSON holds it as a floating-point number; the Float case takes
    // both 5 and 5.0.
    case SettingType::Int:
      return v.is_number_integer();
    case SettingType::Float:
      return v.is_number();
    // String and Choice both come here; whether the text is one of the choices is left to Check.
    default:
      return v.is_string();
  }
}

}  // namespace

void Settings::Check(const std::string& key, const std::string& value, const std::string& source) const {
  const auto it = rules_.find(key);
  // A key without a rule takes any text; the typed getters then find out whether it reads.
  if (it == rules_.end()) return;
  const Rule& r = it->second;
  std::string wants;
  // Each case returns when the value fits; otherwise it leaves in `wants` what the rule accepts,
  // for the one throw at the end.
  switch (r.kind) {
    case SettingType::String:
      return;
    case SettingType::Bool:
      if (ReadBool(value)) return;
      wants = "true or false";
      break;
    case SettingType::Int: {
      long long v = 0;
      // Both bounds are inclusive. With a range of 1 to 10, "10" passes, while "11" and "2.5"
      // throw with "a whole number from 1 to 10".
      if (ReadNumber(value, v) && v >= r.min && v <= r.max) return;
      wants = "a whole number from " + NumberText(r.min) + " to " + NumberText(r.max);
      break;
    }
    case SettingType::Float: {
      const auto v = ReadFinite(value);
      if (v && *v >= r.min && *v <= r.max) return;
      wants = "a number from " + NumberText(r.min) + " to " + NumberText(r.max);
      break;
    }
    case SettingType::Choice:
      for (const std::string& c : r.choices)
        if (value == c) return;
      // `wants` is empty only before the first choice, so "low" and "high" give "one of low,
      // high".
      for (const std::string& c : r.choices) wants += (wants.empty() ? "one of " : ", ") + c;
      break;
  }
  throw std::runtime_error(source + ": setting " + key + " must be " + wants +
                           (IsSecret(key) ? std::string() : ", got " + QuoteInput(value)));
}

void Settings::LoadDefaults(const std::string& path) {
  const auto text = ReadFile(path, kSettingsFileCap);
  if (!text) throw std::runtime_error(path + ": cannot read the settings file: no such file");
  LoadDefaultsText(*text, path);
}

void Settings::LoadDefaultsText(std::string_view text, const std::string& source) {
  const json j = ParseObject(text, source);
  if (!j.contains("settings") || !j["settings"].is_object())
    throw std::runtime_error(source + ": missing the \"settings\" object");
  if (j.contains("secret")) {  // first, so that a bad default below is reported masked
    if (!j["secret"].is_array()) throw std::runtime_error(source + ": \"secret\" must be an array of keys");
    for (const json& k : j["secret"])
      if (k.is_string()) secret_.insert(k.get<std::string>());
  }
  // The rules must be in place before the defaults are stored further down, because Check lets a
  // key without a rule through.
  if (j.contains("types")) {
    if (!j["types"].is_object()) throw std::runtime_error(source + ": \"types\" must be an object");
    for (const auto& [k, t] : j["types"].items()) {
      const std::string at = source + ": the type of " + QuoteInput(k);
      if (!j["settings"].contains(k)) throw std::runtime_error(at + " names no setting");
      if (!t.is_object() || !t.contains("type") || !t["type"].is_string())
        throw std::runtime_error(at + " needs a \"type\" string");
      const std::string& name = t["type"].get_ref<const std::string&>();
      Rule r;
      if (name == "string")
        r.kind = SettingType::String;
      else if (name == "bool")
        r.kind = SettingType::Bool;
      else if (name == "int" || name == "float") {
        r.kind = name == "int" ? SettingType::Int : SettingType::Float;
        // Bounds left out fall back to what the getter's type can hold: an int rule without them
        // runs from -2147483647 to 2147483647.
        const double limit =
            name == "int" ? std::numeric_limits<int>::max() : std::numeric_limits<float>::max();
        r.min = -limit;
        r.max = limit;
        // The second letter tells the two names apart: 'i' in "min", 'a' in "max".
        for (const char* bound : {"min", "max"})
          if (t.contains(bound)) {
            if (!t[bound].is_number()) throw std::runtime_error(at + ": \"" + bound + "\" must be a number");
            (bound[1] == 'i' ? r.min : r.max) = t[bound].get<double>();
          }
        // A lone bound is compared with the default for the other side, so an int with only a
        // "min" of 3000000000 throws here. Equal bounds are allowed and leave one valid value.
        if (!(r.min <= r.max)) throw std::runtime_error(at + ": \"min\" is above \"max\"");
      } else if (name == "choice") {
        r.kind = SettingType::Choice;
        if (!t.contains("values") || !t["values"].is_array() || t["values"].empty())
          throw std::runtime_error(at + " needs a \"values\" array of texts");
        for (const json& c : t["values"]) {
          if (!c.is_string()) throw std::runtime_error(at + ": \"values\" must be texts");
          r.choices.push_back(c.get<std::string>());
        }
      } else {
        throw std::runtime_error(at + ": unknown type " + QuoteInput(name) +
                                 " (string, bool, int, float, choice)");
      }
      rules_[k] = std::move(r);
    }
  }
  if (j.contains("replayable")) {
    if (!j["replayable"].is_array())
      throw std::runtime_error(source + ": \"replayable\" must be an array of keys");
    for (const json& k : j["replayable"]) {
      if (!k.is_string() || !j["settings"].contains(k.get<std::string>()))
        throw std::runtime_error(source + ": \"replayable\" names no setting: " +
                                 QuoteInput(k.is_string() ? k.get<std::string>() : k.dump()));
      // A secret in a replay file would travel with it to whoever plays it.
      if (IsSecret(k.get<std::string>()))
        throw std::runtime_error(source + ": the secret " + k.get<std::string>() + " cannot be replayable");
      replayable_.insert(k.get<std::string>());
    }
  }
  for (const auto& [k, v] : j["settings"].items()) {
    if (v.is_object() || v.is_array())
      throw std::runtime_error(source + ": setting " + QuoteInput(k) + " must be a scalar");
    if (j.contains("types") && !rules_.contains(k))
      throw std::runtime_error(source + ": setting " + QuoteInput(k) + " has no entry in \"types\"");
    // This has to come before ToText, which erases the difference: 5 and "5" both become the text
    // 5.
    if (const auto r = rules_.find(k); r != rules_.end() && !JsonTypeFits(v, r->second.kind))
      throw std::runtime_error(source + ": setting " + k + " has the wrong type (" + JsonTypeName(v) + ")");
    Check(k, ToText(v), source);
    values_[k] = ToText(v);
  }
}

void Settings::LoadOverrides(const std::string& path) {
  const auto text = ReadFile(path, kSettingsFileCap);
  if (!text) return;
  const json j = ParseObject(*text, path);
  // Entries take effect one at a time, so when one throws, those handled before it stay applied.
  for (const auto& [k, v] : j.items()) {
    if (!Has(k)) throw std::runtime_error(path + ": unknown setting " + QuoteInput(k));
    if (v.is_object() || v.is_array())
      throw std::runtime_error(path + ": setting " + k + " must be a scalar");
    if (const auto r = rules_.find(k); r != rules_.end() && !JsonTypeFits(v, r->second.kind))
      throw std::runtime_error(path + ": setting " + k + " has the wrong type (" + JsonTypeName(v) + ")");
    Check(k, ToText(v), path);
    values_[k] = ToText(v);
  }
}

void Settings::ApplyAssignment(std::string_view a) {
  // Only the first '=' splits: "a=b=c" sets a to "b=c", and "a=" sets it to an empty text, if the
  // rule allows that.
  const size_t eq = a.find('=');
  if (eq == std::string_view::npos || eq == 0)
    throw std::runtime_error("--set expects KEY=VALUE");  // the argument may be a secret: not echoed
  const std::string key(a.substr(0, eq));
  if (!Has(key)) throw std::runtime_error("--set: unknown setting " + QuoteInput(key));
  std::string value(a.substr(eq + 1));
  // Text has no JSON type to compare, so "1" is accepted for a bool here, although a file must
  // write true.
  Check(key, value, "--set");
  values_[key] = std::move(value);
}

// Unlike ApplyAssignment, this does not ask for the key to exist: a new key is added, and without
// a rule its value is not checked.
void Settings::Set(const std::string& key, std::string value) {
  Check(key, value, "setting");
  values_[key] = std::move(value);
}

// The reference points into the map, so it shows any later change to that key; Get hands out a
// copy instead.
const std::string& Settings::Value(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end())
    throw std::runtime_error("setting " + std::string(key) +
                             " is not defined (the defaults file lists every setting)");
  return it->second;
}

std::string Settings::Get(std::string_view key) const { return Value(key); }

int Settings::GetInt(std::string_view key) const {
  int v = 0;
  if (!ReadNumber(std::string_view(Value(key)), v))
    throw std::runtime_error("setting " + std::string(key) + " is not a whole number");
  return v;
}

float Settings::GetFloat(std::string_view key) const {
  const auto v = ReadFinite(Value(key));
  // The text is read as a double, so 1e39 is finite yet beyond a float's largest value, about
  // 3.4e38. It must be refused before the cast, whose result would be undefined.
  if (!v || std::fabs(*v) > std::numeric_limits<float>::max())
    throw std::runtime_error("setting " + std::string(key) + " is not a finite number");
  return static_cast<float>(*v);
}

bool Settings::GetBool(std::string_view key) const {
  const auto v = ReadBool(Value(key));
  if (!v) throw std::runtime_error("setting " + std::string(key) + " is not true or false");
  return *v;
}

// One line per key, in sorted key order because the map is ordered.
std::string Settings::Describe() const {
  std::string out;
  for (const auto& [k, v] : values_) out += k + " = " + (IsSecret(k) ? std::string("<secret>") : v) + "\n";
  return out;
}

}  // namespace rebound
