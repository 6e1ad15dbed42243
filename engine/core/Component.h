// Components live on scene objects. The world delivers the lifecycle notices:
//   Awake      when the object is first active in the hierarchy (during the attach if it already is)
//   OnEnable   each time it becomes active and enabled
//   OnDisable  each time it stops being active and enabled (also before destruction)
//   OnDestroy  when it is destroyed (only if it was ever awoken)
// Callbacks may create, activate or destroy anything; the world keeps iteration safe.
// Every component has the same `enabled` switch: a disabled one gets OnDisable, is skipped by
// whatever uses it (drawing, hit tests, physics, updates), and gets OnEnable when switched back.
// A template sets it with "enabled": false. State predicates read as properties (enabled(),
// isActiveAndEnabled(), isDestroyed()); operations are capitalised verbs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/Ref.h"

namespace rebound {

class GameObject;
class Collider;
class Properties;
class World;

class Component : public Object {
 public:
  GameObject* gameObject() const;  // inline, in GameObject.h
  Ref<GameObject> GameObjectRef() const {
    return Ref<GameObject>::FromHandle(Handle{ownerIndex_, ownerGeneration_, GetHandle().world});
  }
  // The world this component was attached in; valid until the component is reclaimed.
  World& world() const { return *world_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // A contact began with `other` (at least one of the pair is a trigger).
  virtual void OnTriggerEnter(Collider* other) {}
  // Settings from a template or scene file, applied before Awake.
  virtual void Load(const Properties& props) {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const { return enabledNotified_; }
  bool isDestroyed() const { return destroyed_; }
  // The id of this component's own (most derived) type, given when it is attached; 0 before.
  uint32_t typeId() const { return typeId_; }
  // Rises with every attach in its world: sorting by it gives attach order.
  uint64_t attachOrder() const { return attachOrder_; }

 protected:
  // Engine hook after OnDestroy that subclasses cannot skip by overriding OnDestroy.
  virtual void EngineDestroyed() {}

 private:
  friend class World;
  // The owner's handle (its world is this component's own). While this component is neither
  // destroyed nor gone, its owner is alive too (an object's end destroys its components first),
  // so the owner is also kept as a pointer and read without resolving its handle; the world
  // clears the pointer when this component is taken out and from then on the handle answers.
  // Laid out to fill whole 8-byte words after the handle, so that a behaviour with a few small
  // fields of its own still fits one cache line.
  uint32_t ownerIndex_ = 0;
  uint32_t ownerGeneration_ = 0;
  uint16_t typeId_ = 0;
  bool isBehaviour_ = false;
  bool enabled_ = true;
  GameObject* ownerLive_ = nullptr;
  World* world_ = nullptr;
  uint64_t attachOrder_ = 0;
  bool awoken_ = false;
  bool enabledNotified_ = false;
  bool destroyed_ = false;
};

// Owns a component, wherever its memory came from (its world's arena, or the heap).
using ComponentPtr = std::unique_ptr<Component, ObjectDeleter>;

namespace detail {
// A small dense id for a most-derived component type, given on first sight (1, 2, ...). Type
// facts are the same for every world, so the table is process-wide; main thread only.
uint32_t ComponentTypeId(const std::type_info& type);
}  // namespace detail

// `c` as a T, or null: a dynamic_cast, asked once per pair of T and c's own type and then
// answered from a table indexed by the type id, so finding components by type in a frame's
// loops costs an array read.
template <class T>
T* ComponentAs(Component* c) {
  if constexpr (std::is_same_v<T, Component>) {
    return c;
  } else if constexpr (!std::is_base_of_v<Component, T> || !requires { static_cast<T*>(c); }) {
    return dynamic_cast<T*>(c);  // an interface or a virtual base: no shortcut
  } else {
    if (!c) return nullptr;
    const uint32_t id = c->typeId();
    if (id == 0) return dynamic_cast<T*>(c);
    static std::vector<int8_t> known;  // by type id: 0 not asked yet, 1 a T, -1 not a T
    if (id >= known.size()) known.resize(id + 1, 0);
    if (known[id] == 0) known[id] = dynamic_cast<T*>(c) ? 1 : -1;
    return known[id] > 0 ? static_cast<T*>(c) : nullptr;
  }
}

}  // namespace rebound
