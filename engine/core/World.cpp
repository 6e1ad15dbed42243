/*
 * Keeps objects and components in generation-counted slots and drives their life cycle. Insert
 * fills a slot, RefreshActive and RefreshComponent turn state changes into Awake, OnEnable and
 * OnDisable, and Destroy sends the notices for a whole tree before KillTree moves its memory to
 * the graveyard. Reclaim later frees that memory and only then lets the slots be used again.
 * Notices can create or destroy things in the middle of a walk, so the walks use copied lists,
 * Refs or indices, and state flags are set before the call they guard.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <exception>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

namespace rebound {
namespace detail {
// An entry with null slots is free. Its generation outlives the world that held it, so the next
// world there gets a different id.
std::array<WorldSlot, kMaxWorlds> g_worlds;
}  // namespace detail

namespace {

// Type ids of component types; main thread only, like the worlds.
std::unordered_map<std::type_index, uint32_t>& ComponentTypeIds() {
  static std::unordered_map<std::type_index, uint32_t> ids;
  return ids;
}

// The id holds the entry's index plus one in its low 16 bits and the generation above them: entry
// 0 at generation 1 gives 0x00010001. The plus one keeps an id from being zero, and ~World
// subtracts it to find the entry again.
uint32_t RegisterWorld(const std::vector<detail::Slot>* slots) {
  for (size_t i = 0; i < detail::g_worlds.size(); ++i) {
    detail::WorldSlot& s = detail::g_worlds[i];
    if (s.slots) continue;
    s.slots = slots;
    if (++s.generation == 0) s.generation = 1;
    return static_cast<uint32_t>(i + 1) | uint32_t{s.generation} << 16;
  }
  throw std::runtime_error("too many live worlds");
}

}  // namespace

// Ids count up from 1 in order of first request. try_emplace leaves a known type's entry alone, so
// asking again returns the same id; World::Enabled uses it as an index into its lists.
uint32_t detail::ComponentTypeId(const std::type_info& type) {
  auto& ids = ComponentTypeIds();
  const uint32_t id =
      ids.try_emplace(std::type_index(type), static_cast<uint32_t>(ids.size() + 1)).first->second;
  if (id > 0xFFFF) throw std::length_error("too many component types");  // a component keeps 16 bits
  return id;
}

// id_ is initialized before slots_ is constructed, so RegisterWorld may only store the address,
// not read the vector. The address holds for the world's whole life because a World cannot be
// copied.
World::World(Context& owner) : owner_(owner), id_(RegisterWorld(&slots_)) {
  slots_.emplace_back();  // slot 0 is never used: a zero handle is null
}

World::~World() {
  // Plain teardown: no notices, the context is going away. Handles read empty from here on.
  detail::g_worlds[(id_ & 0xFFFF) - 1].slots = nullptr;
  // A component's destructor that asks for its owner finds it gone, whichever ends first.
  for (detail::Slot& s : slots_)
    if (auto* c = dynamic_cast<Component*>(s.object.get())) c->ownerLive_ = nullptr;
  for (detail::Slot& s : slots_) s.object.reset();
}

template <class F>
void World::Safely(const char* what, F&& f) {
  GuardedCall(owner_.log, what, std::forward<F>(f));
}

// Reuses the most recently freed slot, or appends one. Growing slots_ may move the slots but not
// the objects they point to, so raw object pointers survive it. The slot's current generation goes
// into the handle: after Kill took slot 5 from generation 3 to 4, an old handle {5, 3} does not
// match the new occupant.
template <class T>
T* World::Insert(std::unique_ptr<T, ObjectDeleter> obj) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  detail::Slot& s = slots_[index];
  T* raw = obj.get();
  raw->handle_ = Handle{index, s.generation, id_};
  s.object = std::move(obj);
  return raw;
}

// Takes the object out of its slot without destroying it. The new generation makes existing
// handles stale at once, while the index waits in graveyardSlots_, so the slot is not refilled
// before Reclaim.
void World::Kill(Object* obj) {
  if (auto* go = dynamic_cast<GameObject*>(obj))
    owner_.pools.Forget(go->GetHandle());
  else if (auto* c = dynamic_cast<Component*>(obj))
    c->ownerLive_ = nullptr;
  detail::Slot& s = slots_[obj->handle_.index];
  graveyard_.push_back(std::move(s.object));
  graveyardSlots_.push_back(obj->handle_.index);
  if (++s.generation == 0) s.generation = 1;
  needsCompact_ = true;
}

GameObject* World::CreateObject(std::string name) {
  GameObject* go = Insert(arena_.Make<GameObject>());
  go->world_ = this;
  go->name_ = std::move(name);
  objects_.push_back(go);
  // There are no components yet, so this only settles the active flag and sends no notices.
  RefreshActive(go);
  return go;
}

// Sets fields directly and attaches with notify off, so nothing awakes while the tree is partial;
// Instantiate refreshes the finished root. Load runs as each component is attached, when later
// siblings and the children do not exist yet. An unknown component type is logged and skipped, and
// the rest is still built.
GameObject* World::Build(const ObjectDef& def, GameObject* parent) {
  GameObject* go = Insert(arena_.Make<GameObject>());
  go->world_ = this;
  go->name_ = def.name;
  go->tag_ = def.tag;
  go->activeSelf_ = def.active;
  go->localPosition_ = def.position;
  go->localEuler_ = def.rotation;
  go->localScale_ = def.scale;
  objects_.push_back(go);
  if (parent) {
    go->parent_ = parent;
    parent->children_.push_back(go);
  }
  for (const ComponentDef& cd : def.components) {
    ComponentPtr c = owner_.registry.Create(cd.type, arena_);
    if (!c) {
      owner_.log.Error("unknown component type \"" + cd.type + "\" on " + def.name);
      continue;
    }
    Component* raw = c.get();
    raw->enabled_ = cd.properties.Bool("enabled", true);
    Attach(go, std::move(c), false);  // attached first, so Load can reach its world
    Safely("Load", [&] { raw->Load(cd.properties); });
  }
  for (const ObjectDef& child : def.children) Build(child, go);
  return go;
}

GameObject* World::Instantiate(const ObjectDef& def, GameObject* parent, const std::string* rootName,
                               bool inactive) {
  GameObject* go = Build(def, parent);
  // Name and inactive flag are applied between Build and RefreshActive: Load still sees def.name,
  // but Awake sees the replacement, and an inactive root stops the refresh before any notice.
  if (rootName) go->name_ = *rootName;
  if (inactive) go->activeSelf_ = false;
  RefreshActive(go);
  return go;
}

void World::DestroyAll() {
  const std::vector<Behaviour*> all = behaviours_;  // all stay in memory until Reclaim
  for (Behaviour* b : all)
    if (!b->destroyed_ && b->awoken_) Safely("OnApplicationQuit", [&] { b->OnApplicationQuit(); });
  // A root that an earlier root's notices destroyed is still in this list; Destroy sees its
  // destroyed_ mark and returns.
  for (GameObject* go : RootObjects()) Destroy(go);
}

void World::Attach(GameObject* go, ComponentPtr c, bool notify) {
  Component* raw = Insert(std::move(c));
  raw->ownerIndex_ = go->handle_.index;
  raw->ownerGeneration_ = go->handle_.generation;
  raw->ownerLive_ = go;
  raw->world_ = this;
  raw->attachOrder_ = ++attached_;
  raw->typeId_ = static_cast<uint16_t>(detail::ComponentTypeId(typeid(*raw)));
  go->components_.push_back(raw);
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    raw->isBehaviour_ = true;
    behaviours_.push_back(b);
    unstarted_.push_back(b);
  }
  // With notify on, a component added to an active object awakes before Attach returns.
  if (notify) RefreshComponent(raw);
}

void World::RefreshActive(GameObject* go) {
  if (go->destroyed_) return;
  const GameObject* p = go->parent_.Get();
  const bool now = go->activeSelf_ && (!p || p->activeInHierarchy_);
  // Children depend on this object only through its hierarchy flag, so an unchanged flag ends the
  // walk. Setting activeSelf_ on a child of an inactive parent, for example, changes nothing below
  // it yet.
  if (now == go->activeInHierarchy_) return;
  go->activeInHierarchy_ = now;
  const Ref<GameObject> self = go;
  // Copied as Refs because a notice may add or destroy components; a destroyed one then reads null
  // and is skipped.
  const std::vector<Ref<Component>> comps = go->components_;
  for (const Ref<Component>& c : comps)
    if (Component* raw = c.Get()) RefreshComponent(raw);
  if (!self) return;
  const std::vector<Ref<GameObject>> kids = go->children_;
  for (const Ref<GameObject>& k : kids)
    if (GameObject* child = k.Get()) RefreshActive(child);
}

// Compares the wanted state with the last one notified, so OnEnable and OnDisable alternate and a
// repeated call sends nothing. Awake runs once, on the first refresh with an active owner, even
// when the component itself is disabled.
void World::RefreshComponent(Component* c) {
  if (c->destroyed_) return;
  const Ref<Component> self = c;
  GameObject* go = c->GameObjectRef().Get();
  if (!go) return;
  if (go->activeInHierarchy_ && !c->awoken_) {
    c->awoken_ = true;
    Safely("Awake", [&] { c->Awake(); });
    if (!self || c->destroyed_) return;
  }
  // Read again after Awake, which may have deactivated the object or disabled the component.
  const bool active = go->activeInHierarchy_;
  const bool should = active && c->enabled_;
  if (should && !c->enabledNotified_) {
    c->enabledNotified_ = true;
    Safely("OnEnable", [&] { c->OnEnable(); });
  } else if (!should && c->enabledNotified_) {
    c->enabledNotified_ = false;
    Safely("OnDisable", [&] { c->OnDisable(); });
  }
  // Tasks stop when the object is inactive; disabling just the behaviour leaves them running.
  if (!active && self && c->isBehaviour_) owner_.tasks.StopAll(c->GetHandle());
}

// The one destroy sequence of a component: marked, disabled, its tasks stopped, then OnDestroy.
void World::NotifyDestroy(Component* c) {
  // Set before any notice, so a Destroy of the same component from inside one returns at once.
  c->destroyed_ = true;
  if (c->enabledNotified_) {
    c->enabledNotified_ = false;
    Safely("OnDisable", [&] { c->OnDisable(); });
  }
  if (c->isBehaviour_) owner_.tasks.StopAll(c->GetHandle());
  // A component that never awoke gets no OnDestroy either.
  if (c->awoken_) {
    Safely("OnDestroy", [&] { c->OnDestroy(); });
    c->EngineDestroyed();
  }
}

// Notifies an object's components before its children. Nothing is killed by this walk itself, so
// notices can still reach other parts of the tree through handles.
void World::NotifyDestroy(GameObject* go) {
  go->destroyed_ = true;
  const std::vector<Ref<Component>> comps = go->components_;
  for (const Ref<Component>& ref : comps)
    if (Component* c = ref.Get(); c && !c->destroyed_) NotifyDestroy(c);
  const std::vector<Ref<GameObject>> kids = go->children_;
  for (const Ref<GameObject>& k : kids)
    if (GameObject* child = k.Get(); child && !child->destroyed_) NotifyDestroy(child);
}

void World::KillTree(GameObject* go) {
  for (const Ref<GameObject>& k : go->children_)
    if (GameObject* child = k.Get()) KillTree(child);
  for (const Ref<Component>& c : go->components_)
    if (Component* raw = c.Get()) Kill(raw);
  owner_.pools.Forget(go->GetHandle());
  Kill(go);
}

void World::Destroy(GameObject* go) {
  if (!go || go->destroyed_) return;
  const Ref<GameObject> self = go;
  NotifyDestroy(go);
  if (!self) return;  // a notice destroyed it already
  // Only the top object is unlinked from a parent; everything below it goes with the tree.
  if (GameObject* p = go->parent_.Get()) std::erase(p->children_, self);
  KillTree(go);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  NotifyDestroy(c);
  if (GameObject* go = c->GameObjectRef().Get()) std::erase(go->components_, Ref<Component>(c));
  Kill(c);
}

// The mark goes on the root even when a child is passed, and only the root's mark is read. A
// marked root later put under another parent follows that parent's root.
void World::DontDestroyOnLoad(GameObject* go) {
  if (go) go->root()->dontDestroyOnLoad_ = true;
}

bool World::SurvivesSceneChange(const GameObject* go) const {
  while (go->parent_) go = go->parent_.Get();
  return go->dontDestroyOnLoad_;
}

GameObject* World::Find(std::string_view name) const {
  // "A/B/C" looks for active roots named "A" and asks each for "B/C". If the path is missing or
  // inactive under one, the next root of that name is tried. Without a slash, objects at any depth
  // match.
  if (const size_t slash = name.find('/'); slash != std::string_view::npos) {
    const std::string_view head = name.substr(0, slash);
    for (const Ref<GameObject>& r : objects_) {
      GameObject* go = r.Get();
      if (go && !go->parent_ && go->activeInHierarchy_ && go->name_ == head) {
        GameObject* found = go->Find(name.substr(slash + 1));
        if (found && found->activeInHierarchy_) return found;
      }
    }
    return nullptr;
  }
  for (const Ref<GameObject>& r : objects_) {
    GameObject* go = r.Get();
    if (go && go->activeInHierarchy_ && go->name_ == name) return go;
  }
  return nullptr;
}

std::vector<GameObject*> World::RootObjects() const {
  std::vector<GameObject*> out;
  for (const Ref<GameObject>& r : objects_)
    if (GameObject* go = r.Get(); go && !go->parent_) out.push_back(go);
  return out;
}

void World::StartAndUpdateBehaviours() {
  ++walking_;
  const size_t n = behaviours_.size();  // behaviours attached during this pass start next frame
  // Raw pointers: a behaviour destroyed during the pass stays in memory until Reclaim, and reads
  // as not enabled from its destruction on. The lists may grow meanwhile: index, never iterate.
  // Only the behaviours not started yet are walked for Start, in attach order like the rest.
  const size_t starting = unstarted_.size();
  for (size_t i = 0; i < starting; ++i) {
    Behaviour* b = unstarted_[i];
    // A behaviour not enabled at its turn stays in unstarted_ for the next frame. If A is passed
    // over and B's Start then enables it, A gets neither Start nor Update in this pass.
    if (b->enabledNotified_ && !b->started_) {
      b->started_ = true;
      Safely("Start", [&] { b->Start(); });
    }
  }
  std::erase_if(unstarted_, [](const Behaviour* b) { return b->started_ || b->destroyed_; });
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b->enabledNotified_ && b->started_) Safely("Update", [&] { b->Update(); });
  }
  --walking_;
}

void World::DestroySceneObjects() {
  for (GameObject* go : RootObjects())
    if (!go->dontDestroyOnLoad_) Destroy(go);
}

// The lists are pruned before graveyard_ is cleared because their predicates read destroyed_ from
// the objects themselves. Slot indices become free last, once their old occupants are gone. Until
// this runs, ObjectCount still includes destroyed objects.
void World::Reclaim() {
  assert(walking_ == 0 && "the world cannot reclaim memory while its behaviours are being walked");
  owner_.tasks.Sweep();  // a stopped task's frame may still use its owner: it goes first
  if (!needsCompact_) return;
  std::erase_if(objects_, [](const Ref<GameObject>& r) { return !r; });
  std::erase_if(behaviours_, [](const Behaviour* b) { return b->destroyed_; });  // before their memory goes
  std::erase_if(unstarted_, [](const Behaviour* b) { return b->destroyed_; });
  graveyard_.clear();
  free_.insert(free_.end(), graveyardSlots_.begin(), graveyardSlots_.end());
  graveyardSlots_.clear();
  needsCompact_ = false;
}

}  // namespace rebound
