// Generational handles. Everything the world owns (scene objects, components, behaviours) is an
// Object in the world's slot map; anything kept across frames is a Ref<T>, which reads empty as
// soon as its object is destroyed. A handle names its world as well as its slot: one taken in
// another world, or in a world that has ended, reads empty too. A raw pointer obtained from a Ref
// is valid until the end of the current frame at most (memory is reclaimed after the frame).
// Resolving is main-thread only, like the worlds themselves.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace rebound {

struct Handle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is the null handle
  uint32_t world = 0;       // the world's id: its registry slot and that slot's generation
  constexpr bool operator==(const Handle&) const = default;
};

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;
  Handle GetHandle() const { return handle_; }

 private:
  friend class World;
  Handle handle_;
};

class BlockPool;
// Ends an object and gives its memory back to the pool it came from (ObjectArena), or deletes it
// when it came from the heap (no pool).
struct ObjectDeleter {
  BlockPool* pool = nullptr;
  void operator()(Object* o) const;
};
using ObjectPtr = std::unique_ptr<Object, ObjectDeleter>;

namespace detail {
// One entry of a world's slot map.
struct Slot {
  ObjectPtr object;
  uint32_t generation = 1;
};
// The live worlds, by the low 16 bits of a world id (from 1): each names its slot map and the
// generation (high 16 bits) that its id carries, so an id is not reused while handles of the
// world it named may still be around. Kept in this header so that resolving a handle is a few
// inline loads, not a call. Main thread only.
struct WorldSlot {
  const std::vector<Slot>* slots = nullptr;
  uint16_t generation = 0;
};
inline constexpr size_t kMaxWorlds = 256;
extern std::array<WorldSlot, kMaxWorlds> g_worlds;

// The object of `slots` that `h` names while its generation holds; null when stale. That `slots`
// is the slot map of the world `h` names is the caller's to know.
inline Object* ResolveIn(const std::vector<Slot>& slots, Handle h) {
  if (h.index >= slots.size()) return nullptr;
  const Slot& s = slots[h.index];
  return s.generation == h.generation ? s.object.get() : nullptr;
}

// Resolves a handle against the world it names; null when stale, foreign or its world is gone.
inline Object* Resolve(Handle h) {
  const uint32_t index = (h.world & 0xFFFF) - 1;  // world 0 (the null handle) wraps to a huge index
  if (index >= kMaxWorlds) return nullptr;
  const WorldSlot& w = g_worlds[index];
  if (!w.slots || w.generation != h.world >> 16) return nullptr;
  return ResolveIn(*w.slots, h);
}
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : handle_(p ? static_cast<const Object*>(p)->GetHandle() : Handle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& o) : handle_(o.GetHandle()) {}

  T* Get() const { return handle_.generation ? static_cast<T*>(detail::Resolve(handle_)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return handle_ == o.handle_; }
  Handle GetHandle() const { return handle_; }
  void Reset() { handle_ = {}; }

  // A handle that the caller knows names a T (e.g. taken from a Ref<T> earlier).
  static Ref FromHandle(Handle h) {
    Ref r;
    r.handle_ = h;
    return r;
  }

 private:
  Handle handle_;
};

// Checked down-cast: empty when the object is gone or is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.Get()));
}

}  // namespace rebound
