/*
 * Turns JSON text into ObjectDef trees and answers typed lookups on the JSON kept for each
 * component. ParseObjectDef and ParseSceneDef both go through ReadObject, which is strict: a field
 * it reads that has the wrong type throws std::runtime_error with the source in front. The
 * Properties getters are lenient instead: a missing key or unsuitable value gives the caller's
 * default, or is left out of a list. ComponentRegistry is separate from parsing, so a definition
 * naming an unregistered type still loads, and Create returns null for it.
 */
#include "engine/core/Template.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/platform/JsonText.h"

namespace rebound {

using nlohmann::json;

struct Properties::Data {
  json value;
};

namespace {

// The result points into `d`, so it is good only while that Data lives. Null data, as in a
// default-constructed Properties, reads like an object without keys.
const json* Lookup(const Properties::Data* d, std::string_view key) {
  if (!d || !d->value.is_object()) return nullptr;
  auto it = d->value.find(key);
  return it == d->value.end() ? nullptr : &*it;
}

// A JSON number as a float, when it is one: 1e300 is a fine double but no float.
bool IsFloat(const json& j) {
  if (!j.is_number()) return false;
  const double v = j.get<double>();
  // Converting a double beyond float's range is undefined behaviour, so callers test here before
  // get<float>().
  return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
}

// All or nothing: [1, 2, "x"] gives the whole of `def`, never a mix of read and default
// components.
Vec3 ToVec3(const json& j, Vec3 def) {
  if (!j.is_array() || j.size() != 3) return def;
  for (const json& e : j)
    if (!IsFloat(e)) return def;
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

std::string WrongType(const std::string& source, const std::string& key, const char* wants, const json& v) {
  return source + ": \"" + key + "\" must be " + wants + ", not " + JsonTypeName(v);
}

// Only an absent key gives `def`; an explicit null throws, as it is no array. The checks come
// before ToVec3, which would otherwise hide a bad value behind the default.
Vec3 ReadVec3(const json& obj, const char* key, Vec3 def, const std::string& source) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_array() || it->size() != 3)
    throw std::runtime_error(source + ": \"" + key + "\" must be an array of three numbers");
  for (const json& e : *it)
    if (!IsFloat(e))
      throw std::runtime_error(source + ": \"" + key + "\" must hold three numbers within float range");
  return ToVec3(*it, def);
}

std::string ReadString(const json& obj, const char* key, const std::string& def, const std::string& source) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_string()) throw std::runtime_error(WrongType(source, key, "a string", *it));
  return it->get<std::string>();
}

bool ReadBool(const json& obj, const char* key, bool def, const std::string& source) {
  auto it = obj.find(key);
  if (it == obj.end()) return def;
  if (!it->is_boolean()) throw std::runtime_error(WrongType(source, key, "true or false", *it));
  return it->get<bool>();
}

// Recursion is bounded by the parser's depth limit (ParseJsonText).
ObjectDef ReadObject(const json& j, const std::string& source) {
  // find() on a non-object finds nothing, so without this check a bare 5 would load as an object
  // with every default.
  if (!j.is_object()) throw std::runtime_error(source + ": an object definition must be a JSON object");
  ObjectDef d;
  d.name = ReadString(j, "name", "GameObject", source);
  d.tag = ReadString(j, "tag", "Untagged", source);
  d.active = ReadBool(j, "active", true, source);
  d.position = ReadVec3(j, "position", {}, source);
  d.rotation = ReadVec3(j, "rotation", {}, source);
  d.scale = ReadVec3(j, "scale", Vec3::One(), source);
  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) throw std::runtime_error(source + ": \"components\" must be an array");
    for (const json& c : *it) {
      // The order matters: the const operator[] requires the key to exist, so contains() must come
      // first.
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        throw std::runtime_error(source + ": every component needs a \"type\" string");
      auto data = std::make_shared<Properties::Data>();
      // Copies the whole component object, "type" included, so the properties outlive the parsed
      // document `j`.
      data->value = c;
      d.components.push_back(ComponentDef{c["type"].get<std::string>(), Properties(std::move(data))});
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) throw std::runtime_error(source + ": \"children\" must be an array");
    // Children keep their file order, and an error in one abandons the whole tree.
    for (const json& c : *it) d.children.push_back(ReadObject(c, source));
  }
  return d;
}

json ParseJson(std::string_view text, const std::string& source) { return ParseJsonText(text, source); }

}  // namespace

Properties::Properties() = default;
Properties::Properties(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

// True for a key holding null as well, although the typed getters then return their defaults.
bool Properties::Has(std::string_view key) const { return Lookup(data_.get(), key) != nullptr; }

float Properties::Float(std::string_view key, float def) const {
  const json* j = Lookup(data_.get(), key);
  return j && IsFloat(*j) ? j->get<float>() : def;
}

// A number held as floating point, such as 3.0, gives `def`; it is not rounded or truncated.
int Properties::Int(std::string_view key, int def) const {
  const json* j = Lookup(data_.get(), key);
  if (!j || !j->is_number_integer()) return def;
  const auto v = j->get<long long>();  // 2^40 is an integer too, but no int
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max() ? static_cast<int>(v)
                                                                                      : def;
}

bool Properties::Bool(std::string_view key, bool def) const {
  const json* j = Lookup(data_.get(), key);
  return j && j->is_boolean() ? j->get<bool>() : def;
}

std::string Properties::String(std::string_view key, std::string_view def) const {
  const json* j = Lookup(data_.get(), key);
  return j && j->is_string() ? j->get<std::string>() : std::string(def);
}

Vec3 Properties::Vector3(std::string_view key, Vec3 def) const {
  const json* j = Lookup(data_.get(), key);
  return j ? ToVec3(*j, def) : def;
}

Color Properties::ColorValue(std::string_view key, Color def) const {
  const json* j = Lookup(data_.get(), key);
  // Three numbers get an alpha of 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1). Values are not clamped,
  // so 2 stays 2.
  if (!j || !j->is_array() || (j->size() != 3 && j->size() != 4)) return def;
  for (const json& e : *j)
    if (!IsFloat(e)) return def;
  return {(*j)[0].get<float>(), (*j)[1].get<float>(), (*j)[2].get<float>(),
          j->size() == 4 ? (*j)[3].get<float>() : 1.0f};
}

// Entries of another type are skipped, which shifts later ones: ["a", 3, "b"] gives "b" at index
// 1. A missing key and an empty array look the same to the caller.
std::vector<std::string> Properties::Strings(std::string_view key) const {
  std::vector<std::string> out;
  if (const json* j = Lookup(data_.get(), key); j && j->is_array())
    for (const json& e : *j)
      if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

std::vector<float> Properties::Floats(std::string_view key) const {
  std::vector<float> out;
  if (const json* j = Lookup(data_.get(), key); j && j->is_array())
    for (const json& e : *j)
      if (IsFloat(e)) out.push_back(e.get<float>());
  return out;
}

// The nested object is copied, so the result does not depend on this Properties staying alive.
// Anything but an object gives an empty Properties, whose getters return their defaults.
Properties Properties::Child(std::string_view key) const {
  const json* j = Lookup(data_.get(), key);
  if (!j || !j->is_object()) return {};
  auto data = std::make_shared<Data>();
  data->value = *j;
  return Properties(std::move(data));
}

void ComponentRegistry::Register(const std::string& name, Factory f) {
  // The arena is ignored here: the factory makes the object, and release() passes its ownership to
  // the ComponentPtr.
  Add(name, [f = std::move(f)](ObjectArena&) { return ComponentPtr(f().release()); });
}

void ComponentRegistry::Add(const std::string& name, Maker m) {
  // emplace leaves an existing entry untouched, so after the throw the first registration still
  // stands.
  if (!factories_.emplace(name, std::move(m)).second)
    throw std::logic_error("component type \"" + name + "\" is registered twice");
}

ComponentPtr ComponentRegistry::Create(const std::string& name, ObjectArena& arena) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second(arena);
}

ObjectDef ParseObjectDef(std::string_view text, const std::string& source) {
  return ReadObject(ParseJson(text, source), source);
}

// An empty "objects" array is valid and gives an empty list, while one bad object fails the whole
// scene.
std::vector<ObjectDef> ParseSceneDef(std::string_view text, const std::string& source) {
  const json j = ParseJson(text, source);
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    throw std::runtime_error(source + ": a scene needs an \"objects\" array");
  std::vector<ObjectDef> out;
  for (const json& o : j["objects"]) out.push_back(ReadObject(o, source));
  return out;
}

}  // namespace rebound
