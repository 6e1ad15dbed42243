/*
 * Hands out copies of templates and takes them back for reuse. MakeCopy builds an inactive copy
 * under its pool's root, Spawn moves one to the caller's parent and records its handle in out_,
 * and Recycle or Forget drops that record. A pool's spawned count must change together with out_.
 */
#include "engine/core/Pool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace rebound {

// Builds a missing root on demand, also after one was destroyed, since its Ref then reads empty.
// The returned reference survives later insertions into the unordered_map.
Pools::Pool& Pools::GetPool(const Template* t) {
  World& w = world_;
  if (!poolsRoot_) {
    GameObject* r = w.CreateObject("ObjectPools");
    w.DontDestroyOnLoad(r);
    poolsRoot_ = r;
  }
  Pool& p = pools_[t];
  if (!p.root) {
    GameObject* r = w.CreateObject("Pool " + t->path);
    r->SetParent(poolsRoot_.Get(), false);
    p.root = r;
  }
  return p;
}

GameObject* Pools::MakeCopy(const Template* t, Pool& p) {
  const std::string name = t->root.name + std::string(kCloneSuffix);
  return world_.Instantiate(t->root, p.root.Get(), &name, true);
}

void Pools::CreatePool(const Template* t, int initialCount) {
  if (!t) return;
  Pool& p = GetPool(t);
  for (int i = 0; i < initialCount; ++i) p.available.push_back(MakeCopy(t, p));
}

GameObject* Pools::Spawn(const Template* t, GameObject* parent, Vec3 position, Vec3 eulerAngles) {
  if (!t) return nullptr;
  Pool& p = GetPool(t);
  GameObject* go = nullptr;
  while (!go && !p.available.empty()) {
    go = p.available.back().Get();  // a copy destroyed while waiting reads empty
    p.available.pop_back();
  }
  if (!go) go = MakeCopy(t, p);
  // Detached while scale, position and rotation are set, so no parent affects them; the second
  // SetParent then keeps that world placement.
  go->SetParent(nullptr, false);
  go->SetLocalScale(t->root.scale);
  go->SetPosition(position);
  go->SetEulerAngles(eulerAngles);
  go->SetParent(parent, true);
  // Recorded before SetActive, so an OnEnable that recycles the copy already finds it counted as
  // out.
  out_[Key(go->GetHandle())] = t;
  ++p.spawned;
  go->SetActive(true);
  return go;
}

void Pools::Recycle(GameObject* go) {
  if (!go) return;
  auto it = out_.find(Key(go->GetHandle()));
  if (it == out_.end()) {
    world_.Destroy(go);
    return;
  }
  const Template* t = it->second;
  // Erased before SetActive(false): if OnDisable recycles the copy again, that inner call finds no
  // record and destroys it, without lowering the count twice.
  out_.erase(it);
  Pool& p = GetPool(t);
  --p.spawned;
  const Ref<GameObject> self = go;
  go->SetActive(false);
  if (!self) return;                  // OnDisable destroyed it
  go->SetParent(p.root.Get(), true);  // keeps its world placement for notices still in flight
  p.available.push_back(self);
}

bool Pools::IsSpawned(const GameObject* go) const { return go && out_.contains(Key(go->GetHandle())); }

int Pools::SpawnedCount(const Template* t) const {
  auto it = pools_.find(t);
  return it == pools_.end() ? 0 : it->second.spawned;
}

int Pools::AvailableCount(const Template* t) const {
  auto it = pools_.find(t);
  if (it == pools_.end()) return 0;
  int n = 0;
  // Copies destroyed while waiting stay listed until Spawn pops them: 3 entries with 1 destroyed
  // count as 2.
  for (const Ref<GameObject>& r : it->second.available) n += r ? 1 : 0;
  return n;
}

void Pools::Forget(Handle destroyed) {
  if (out_.empty()) return;
  auto it = out_.find(Key(destroyed));
  if (it == out_.end()) return;
  if (auto p = pools_.find(it->second); p != pools_.end()) --p->second.spawned;
  out_.erase(it);
}

void Pools::Clear() {
  pools_.clear();
  out_.clear();
  poolsRoot_.Reset();
}

}  // namespace rebound
