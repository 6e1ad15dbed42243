// The world owns every scene object and component in a slot map. Destroying something makes its
// handles read empty at once; the memory is reclaimed at the end of the frame, so raw pointers
// taken during a frame stay valid until then and iteration is always safe. Objects and behaviours
// made during the behaviours' pass start on the next frame. The world belongs to one Context,
// which it reaches for the systems its objects use (log, registry, tasks, pools).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ObjectArena.h"
#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/EnabledList.h"

namespace rebound {

class Component;
class Context;
class GameObject;
struct ObjectDef;

class World {
 public:
  explicit World(Context& owner);
  World(const World&) = delete;
  ~World();

  Context& context() const { return owner_; }
  // This world's id, as carried by its handles; never reused by a later world.
  uint32_t id() const { return id_; }

  // A new active root object at the origin.
  GameObject* CreateObject(std::string name);
  // Builds an object tree from a definition; Awake/OnEnable run once the whole tree is built.
  // `rootName` replaces the root's name; `inactive` keeps the root inactive (nothing awakes yet).
  GameObject* Instantiate(const ObjectDef& def, GameObject* parent = nullptr,
                          const std::string* rootName = nullptr, bool inactive = false);
  // Every object, with notices (OnApplicationQuit to every behaviour first): the app's shutdown.
  void DestroyAll();

  void Destroy(GameObject* go);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* go);
  bool SurvivesSceneChange(const GameObject* go) const;

  // First active object with that name, in creation order; "Root/Child" walks a child path.
  GameObject* Find(std::string_view name) const;
  template <class T>
  std::vector<T*> FindObjectsOfType() const;  // on active objects and enabled, in attach order
  std::vector<GameObject*> RootObjects() const;
  // The enabled components of type T (exactly T, not its subclasses), for the types that keep
  // such a list from their OnEnable and OnDisable.
  template <class T>
  EnabledList<T>& Enabled() const;
  size_t ObjectCount() const { return objects_.size(); }

  // Frame steps, called by the engine loop.
  void StartAndUpdateBehaviours();
  void DestroySceneObjects();  // every root not marked to survive
  void Reclaim();

  // Engine internals used by GameObject and Behaviour.
  void Attach(GameObject* go, ComponentPtr c, bool notify);
  // Where this world's objects and components are made.
  ObjectArena& arena() { return arena_; }
  void RefreshActive(GameObject* go);
  void RefreshComponent(Component* c);
  // A handle of this world's, resolved; null when stale or of another world.
  Object* Resolve(Handle h) const { return h.world == id_ ? detail::ResolveIn(slots_, h) : nullptr; }

 private:
  template <class F>
  void Safely(const char* what, F&& f);
  template <class T>
  T* Insert(std::unique_ptr<T, ObjectDeleter> obj);
  void Kill(Object* obj);
  void NotifyDestroy(GameObject* go);
  void NotifyDestroy(Component* c);
  void KillTree(GameObject* go);
  GameObject* Build(const ObjectDef& def, GameObject* parent);

  Context& owner_;
  uint32_t id_ = 0;
  ObjectArena arena_;                // before everything that owns objects: it ends after them
  int walking_ = 0;                  // > 0 while the behaviours' pass runs: no reclaiming then
  std::vector<detail::Slot> slots_;  // slot 0 is never used: a zero handle is null
  std::vector<uint32_t> free_;
  std::vector<ObjectPtr> graveyard_;
  std::vector<uint32_t> graveyardSlots_;
  std::vector<Ref<GameObject>> objects_;  // creation order
  std::vector<Behaviour*> behaviours_;    // attach order; destroyed ones leave at Reclaim
  std::vector<Behaviour*> unstarted_;     // attach order: those whose Start has not run
  uint64_t attached_ = 0;
  // By component type id, made on first use (also by a reader, hence mutable).
  mutable std::vector<std::unique_ptr<EnabledListBase>> enabledLists_;
  bool needsCompact_ = false;
};

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
  std::vector<T*> out;
  for (Behaviour* b : behaviours_)
    if (T* t = ComponentAs<T>(static_cast<Component*>(b)))
      if (t->enabled() && !t->isDestroyed() && t->gameObject()->activeInHierarchy()) out.push_back(t);
  return out;
}

template <class T>
EnabledList<T>& World::Enabled() const {
  static const uint32_t id = detail::ComponentTypeId(typeid(T));
  if (id >= enabledLists_.size()) enabledLists_.resize(id + 1);
  if (!enabledLists_[id]) enabledLists_[id] = std::make_unique<EnabledList<T>>();
  return static_cast<EnabledList<T>&>(*enabledLists_[id]);
}

}  // namespace rebound
