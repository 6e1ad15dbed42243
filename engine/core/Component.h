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
#include <string>

#include "engine/core/Ref.h"

namespace rebound {

class GameObject;
class Collider;
class Properties;
class World;

class Component : public Object {
 public:
  GameObject* gameObject() const;
  Ref<GameObject> GameObjectRef() const { return owner_; }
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

 protected:
  // Engine hook after OnDestroy that subclasses cannot skip by overriding OnDestroy.
  virtual void EngineDestroyed() {}

 private:
  friend class World;
  Ref<GameObject> owner_;
  World* world_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledNotified_ = false;
  bool destroyed_ = false;
};

}  // namespace rebound
