// Definitions are plain values: a template (or a scene) loads into ObjectDefs once, and every
// instantiation copies them into live scene objects.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/ObjectArena.h"
#include "engine/core/Component.h"
#include "engine/core/Properties.h"

namespace rebound {

class Component;

struct ComponentDef {
  std::string type;
  Properties properties;
};

struct ObjectDef {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 position;
  Vec3 rotation;  // degrees
  Vec3 scale = Vec3::One();
  std::vector<ComponentDef> components;
  std::vector<ObjectDef> children;
};

// A loaded template ("Object/Enemy/Object"). Owned by the resource cache for the whole process.
struct Template {
  std::string path;
  ObjectDef root;
};

// Behaviour and component types by name, so files can attach them.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // A name registers once: a second registration throws std::logic_error.
  void Register(const std::string& name, Factory f);
  // A type registered by itself is made in the world's arena, beside the others of its type.
  template <class T>
  void Register(const std::string& name) {
    Add(name, [](ObjectArena& arena) -> ComponentPtr { return arena.Make<T>(); });
  }
  ComponentPtr Create(const std::string& name, ObjectArena& arena) const;
  bool Has(const std::string& name) const { return factories_.contains(name); }

 private:
  using Maker = std::function<ComponentPtr(ObjectArena&)>;
  void Add(const std::string& name, Maker m);
  std::unordered_map<std::string, Maker> factories_;
};

// Parses an object tree from JSON text; throws std::runtime_error with a clear message.
ObjectDef ParseObjectDef(std::string_view jsonText, const std::string& source);
std::vector<ObjectDef> ParseSceneDef(std::string_view jsonText, const std::string& source);

}  // namespace rebound
