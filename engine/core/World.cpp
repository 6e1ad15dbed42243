#include "engine/core/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"

namespace rebound {
namespace {

template <class F>
void Safely(const char* what, F&& f) {
  GuardedCall(Context::Current().log, what, std::forward<F>(f));
}

}  // namespace

namespace detail {
Object* Resolve(Handle h) { return Context::Current().world.Resolve(h); }
}  // namespace detail

World::World() { slots_.emplace_back(); }  // slot 0 is never used: a zero handle is null

World::~World() {
  // Plain teardown: no notices, the context is going away.
  for (Slot& s : slots_) s.object.reset();
}

template <class T>
T* World::Insert(std::unique_ptr<T> obj) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  T* raw = obj.get();
  raw->handle_ = Handle{index, s.generation};
  s.object = std::move(obj);
  return raw;
}

void World::Kill(Object* obj) {
  Slot& s = slots_[obj->handle_.index];
  graveyard_.push_back(std::move(s.object));
  graveyardSlots_.push_back(obj->handle_.index);
  if (++s.generation == 0) s.generation = 1;
  needsCompact_ = true;
}

GameObject* World::CreateObject(std::string name) {
  auto owned = std::make_unique<GameObject>();
  GameObject* go = Insert(std::move(owned));
  go->world_ = this;
  go->name_ = std::move(name);
  objects_.push_back(go);
  RefreshActive(go);
  return go;
}

GameObject* World::Build(const ObjectDef& def, GameObject* parent) {
  GameObject* go = Insert(std::make_unique<GameObject>());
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
  ComponentRegistry& registry = Context::Current().registry;
  for (const ComponentDef& cd : def.components) {
    std::unique_ptr<Component> c = registry.Create(cd.type);
    if (!c) {
      Context::Current().log.Error("unknown component type \"" + cd.type + "\" on " + def.name);
      continue;
    }
    Safely("Load", [&] { c->Load(cd.properties); });
    Attach(go, std::move(c), false);
  }
  for (const ObjectDef& child : def.children) Build(child, go);
  return go;
}

GameObject* World::Instantiate(const ObjectDef& def, GameObject* parent, const std::string* rootName,
                               bool inactive) {
  GameObject* go = Build(def, parent);
  if (rootName) go->name_ = *rootName;
  if (inactive) go->activeSelf_ = false;
  RefreshActive(go);
  return go;
}

void World::DestroyAll() {
  const std::vector<Ref<Behaviour>> all = behaviours_;
  for (const Ref<Behaviour>& b : all)
    if (Behaviour* raw = b.Get(); raw && raw->awoken_)
      Safely("OnApplicationQuit", [&] { raw->OnApplicationQuit(); });
  for (GameObject* go : RootObjects()) Destroy(go);
}

void World::Attach(GameObject* go, std::unique_ptr<Component> c, bool notify) {
  Component* raw = Insert(std::move(c));
  raw->owner_ = go;
  go->components_.push_back(raw);
  if (auto* b = dynamic_cast<Behaviour*>(raw)) behaviours_.push_back(b);
  if (notify) RefreshComponent(raw);
}

void World::RefreshActive(GameObject* go) {
  if (go->destroyed_) return;
  const GameObject* p = go->parent_.Get();
  const bool now = go->activeSelf_ && (!p || p->activeInHierarchy_);
  if (now == go->activeInHierarchy_) return;
  go->activeInHierarchy_ = now;
  const Ref<GameObject> self = go;
  const std::vector<Ref<Component>> comps = go->components_;
  for (const Ref<Component>& c : comps)
    if (Component* raw = c.Get()) RefreshComponent(raw);
  if (!self) return;
  const std::vector<Ref<GameObject>> kids = go->children_;
  for (const Ref<GameObject>& k : kids)
    if (GameObject* child = k.Get()) RefreshActive(child);
}

void World::RefreshComponent(Component* c) {
  if (c->destroyed_) return;
  const Ref<Component> self = c;
  GameObject* go = c->owner_.Get();
  if (!go) return;
  if (go->activeInHierarchy_ && !c->awoken_) {
    c->awoken_ = true;
    Safely("Awake", [&] { c->Awake(); });
    if (!self || c->destroyed_) return;
  }
  const bool active = go->activeInHierarchy_;
  const bool should = active && c->IsEnabledSelf();
  if (should && !c->enabledNotified_) {
    c->enabledNotified_ = true;
    Safely("OnEnable", [&] { c->OnEnable(); });
  } else if (!should && c->enabledNotified_) {
    c->enabledNotified_ = false;
    Safely("OnDisable", [&] { c->OnDisable(); });
  }
  if (!active && self && dynamic_cast<Behaviour*>(c)) Context::Current().tasks.StopAll(c->GetHandle());
}

void World::NotifyDestroy(GameObject* go) {
  go->destroyed_ = true;
  const std::vector<Ref<Component>> comps = go->components_;
  for (const Ref<Component>& ref : comps) {
    Component* c = ref.Get();
    if (!c || c->destroyed_) continue;
    c->destroyed_ = true;
    if (c->enabledNotified_) {
      c->enabledNotified_ = false;
      Safely("OnDisable", [&] { c->OnDisable(); });
    }
    if (dynamic_cast<Behaviour*>(c)) Context::Current().tasks.StopAll(c->GetHandle());
    if (c->awoken_) {
      Safely("OnDestroy", [&] { c->OnDestroy(); });
      c->EngineDestroyed();
    }
  }
  const std::vector<Ref<GameObject>> kids = go->children_;
  for (const Ref<GameObject>& k : kids)
    if (GameObject* child = k.Get(); child && !child->destroyed_) NotifyDestroy(child);
}

void World::KillTree(GameObject* go) {
  for (const Ref<GameObject>& k : go->children_)
    if (GameObject* child = k.Get()) KillTree(child);
  for (const Ref<Component>& c : go->components_)
    if (Component* raw = c.Get()) Kill(raw);
  Kill(go);
}

void World::Destroy(GameObject* go) {
  if (!go || go->destroyed_) return;
  const Ref<GameObject> self = go;
  NotifyDestroy(go);
  if (!self) return;  // a notice destroyed it already
  if (GameObject* p = go->parent_.Get()) std::erase(p->children_, self);
  KillTree(go);
}

void World::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  c->destroyed_ = true;
  if (c->enabledNotified_) {
    c->enabledNotified_ = false;
    Safely("OnDisable", [&] { c->OnDisable(); });
  }
  if (dynamic_cast<Behaviour*>(c)) Context::Current().tasks.StopAll(c->GetHandle());
  if (c->awoken_) {
    Safely("OnDestroy", [&] { c->OnDestroy(); });
    c->EngineDestroyed();
  }
  if (GameObject* go = c->owner_.Get()) std::erase(go->components_, Ref<Component>(c));
  Kill(c);
}

void World::DontDestroyOnLoad(GameObject* go) {
  if (go) go->root()->dontDestroyOnLoad_ = true;
}

bool World::SurvivesSceneChange(const GameObject* go) const {
  while (go->parent_) go = go->parent_.Get();
  return go->dontDestroyOnLoad_;
}

GameObject* World::Find(std::string_view name) const {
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
  const size_t n = behaviours_.size();  // behaviours attached during this pass start next frame
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i].Get();
    if (b && b->enabledNotified_ && !b->started_) {
      b->started_ = true;
      Safely("Start", [&] { b->Start(); });
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i].Get();
    if (b && b->enabledNotified_ && b->started_) Safely("Update", [&] { b->Update(); });
  }
}

void World::DestroySceneObjects() {
  for (GameObject* go : RootObjects())
    if (!go->dontDestroyOnLoad_) Destroy(go);
}

void World::Reclaim() {
  if (!needsCompact_) return;
  graveyard_.clear();
  free_.insert(free_.end(), graveyardSlots_.begin(), graveyardSlots_.end());
  graveyardSlots_.clear();
  std::erase_if(objects_, [](const Ref<GameObject>& r) { return !r; });
  std::erase_if(behaviours_, [](const Ref<Behaviour>& r) { return !r; });
  needsCompact_ = false;
}

}  // namespace rebound
