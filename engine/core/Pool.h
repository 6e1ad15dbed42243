// Object pools keyed by template. Copies wait inactive under a pool root that survives scene
// changes. Spawn activates a copy (so OnEnable runs on every spawn) and skips copies that were
// destroyed meanwhile; Recycle takes a spawned copy back, and destroys anything the pool did not
// hand out or no longer counts as out (e.g. recycled twice).
#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

namespace rebound {

class GameObject;
struct Template;

class World;

class Pools {
 public:
  explicit Pools(World& world) : world_(world) {}
  void CreatePool(const Template* t, int initialCount);
  GameObject* Spawn(const Template* t, GameObject* parent, Vec3 position, Vec3 eulerAngles);
  void Recycle(GameObject* go);
  bool IsSpawned(const GameObject* go) const;
  int SpawnedCount(const Template* t) const;
  int AvailableCount(const Template* t) const;
  void Clear();  // forget every pool (the copies are left to the world)
  // Called by the world for every object it destroys: a spawned copy destroyed instead of
  // recycled is no longer counted as out.
  void Forget(Handle destroyed);

 private:
  struct Pool {
    Ref<GameObject> root;
    std::vector<Ref<GameObject>> available;
    int spawned = 0;
  };
  static uint64_t Key(Handle h) { return uint64_t{h.index} << 32 | h.generation; }
  Pool& GetPool(const Template* t);
  GameObject* MakeCopy(const Template* t, Pool& p);

  World& world_;
  Ref<GameObject> poolsRoot_;
  std::unordered_map<const Template*, Pool> pools_;
  std::unordered_map<uint64_t, const Template*> out_;  // spawned copies, by handle
};

}  // namespace rebound
