// Generational handles. Everything the world owns (scene objects, components, behaviours) is an
// Object in the world's slot map; anything kept across frames is a Ref<T>, which reads empty as
// soon as its object is destroyed. A handle names its world as well as its slot: one taken in
// another world, or in a world that has ended, reads empty too. A raw pointer obtained from a Ref
// is valid until the end of the current frame at most (memory is reclaimed after the frame).
// Resolving is main-thread only, like the worlds themselves.
#pragma once
#include <cstdint>
#include <type_traits>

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

namespace detail {
// Resolves a handle against the world it names; null when stale, foreign or its world is gone.
Object* Resolve(Handle h);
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
