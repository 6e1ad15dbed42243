// The game's single-instance accessors, the only game code that reaches the context through
// Context::Current(): the system's own API (M.Instance) takes no argument. Everything else reaches
// its context through its owner: a behaviour through world().context(), a plain manager through
// the context it was made with.
//
// SB<T>: find-or-create access to the one instance of a manager behaviour. Each manager type T has
// its own slot in the process context (instance, lock, quitting flag). Once any behaviour of type
// T has been destroyed, Instance() answers null for the rest of the process and never creates T
// again: callers that can run during shutdown test for null.
#pragma once
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/base/TypeName.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace game::Singleton {

class SingletonBehaviour : public rebound::Behaviour {};

// T's full type name, as the created object's name ("GameManager", "ns.Type"). The game's own
// namespace stands for the root namespace the game's types have in the system, so it is left out:
// game::GameManager is "GameManager".
template <class T>
std::string TypeFullName() {
  constexpr std::string_view kGameNamespace = "game.";
  std::string name = rebound::TypeName(typeid(T));
  if (name.starts_with(kGameNamespace)) name.erase(0, kGameNamespace.size());
  return name;
}

template <class T>
class SB : public SingletonBehaviour {
 public:
  static T* Instance() {
    rebound::Context& ctx = rebound::Context::Current();
    rebound::SingletonSlot& slot = Slot(ctx);
    if (slot.applicationIsQuitting) return nullptr;
    // Held for the whole find-or-create, including T's on-creation code.
    std::lock_guard<std::recursive_mutex> guard(slot.lock);
    T* instance = Resolve(slot);
    if (!instance) {
      const std::vector<T*> found = ctx.world.FindObjectsOfType<T>();
      instance = found.empty() ? nullptr : found.front();
      slot.instance = instance ? instance->GetHandle() : rebound::Handle{};
      if (found.size() > 1) return instance;
      if (!instance) {
        // T's on-creation code runs inside AddComponent, before the object carries T's name or
        // survives scene changes: a manager must not look itself up by name from there.
        // T's constructor runs before T has a world: a T that reads its context there takes it
        // as the constructor's argument.
        rebound::GameObject* go = ctx.world.CreateObject(std::string());
        if constexpr (std::is_constructible_v<T, rebound::Context&>)
          instance = go->AddComponent<T>(ctx);
        else
          instance = go->AddComponent<T>();
        slot.instance = instance->GetHandle();
        go->SetName(TypeFullName<T>());
        ctx.world.DontDestroyOnLoad(go);
      }
    }
    return instance;
  }

  static bool applicationIsQuitting() { return Slot(rebound::Context::Current()).applicationIsQuitting; }

 protected:
  void EngineDestroyed() override { Slot(world().context()).applicationIsQuitting = true; }

 private:
  // T's slot in `ctx`. Asked for many times a frame, so each thread keeps the last answer, known
  // by the context's serial (a context built where an ended one lived has another serial).
  static rebound::SingletonSlot& Slot(rebound::Context& ctx) {
    thread_local uint64_t serial = 0;
    thread_local rebound::SingletonSlot* slot = nullptr;
    if (serial != ctx.serial()) {
      slot = &ctx.Singleton(std::type_index(typeid(T)));
      serial = ctx.serial();
    }
    return *slot;
  }
  // The slot only ever holds the handle of a T, and a handle reads empty once its object is gone.
  static T* Resolve(const rebound::SingletonSlot& slot) {
    return static_cast<T*>(rebound::Context::Current().world.Resolve(slot.instance));
  }
};

// The context's one T, a plain (non-behaviour) manager, made on first use with the context when
// T's constructor takes it. Each manager's Instance() is this.
template <class T>
T& Plain() {
  return rebound::Context::Current().Plain<T>();
}

}  // namespace game::Singleton
