// The process context owns everything the game calls "process-wide": the world, clock, input,
// random source, settings, log, resources, pools, tasks, tweens, trace, device services, the
// optional systems, the outside services' slots, the main-thread queue and the single instances.
// A test builds a fresh one per case; the app builds one.
//
// The engine reaches its owners explicitly (an object's world, a world's context, the systems a
// part is given at construction). Only the game's single-instance accessors reach the context
// through Context::Current(), because the system's own API (M.Instance) takes no argument.
#pragma once
#include <atomic>
#include <cassert>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Random.h"
#include "engine/base/Ref.h"
#include "engine/base/Time.h"
#include "engine/core/Input.h"
#include "engine/core/Pool.h"
#include "engine/core/Resources.h"
#include "engine/core/Systems.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Template.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "engine/services/Services.h"

namespace rebound {

// Per-type state of a single-instance accessor. `instance` is read and written only under `lock`;
// the quitting flag is read before the lock is taken, so it is atomic.
struct SingletonSlot {
  Handle instance;
  std::recursive_mutex lock;  // re-entrant: a manager's Awake may ask for its own instance
  std::atomic<bool> applicationIsQuitting = false;
};

class Context;
namespace detail {
extern Context* g_current;  // the newest live context
}  // namespace detail

class Context {
 public:
  Context();
  Context(const Context&) = delete;
  // Contexts end in the reverse order of their construction (checked).
  ~Context();
  // The most recently constructed live context. Hazards: main thread only, and only while
  // contexts live in strict reverse-order lifetimes (tests build one per case). Reserved for the
  // game's single-instance accessors; engine code is handed its context or world instead.
  static Context& Current();
  // Different for every context the process makes, also one built where an ended one lived.
  uint64_t serial() const { return serial_; }

  Log log;
  Settings settings;
  Device device;
  Preferences prefs;
  std::string dataFolder;  // GameInfo.dat and the preferences live directly in it
  Time time;
  Input input;
  Random random;
  ComponentRegistry registry;
  Resources resources{log};
  Trace trace{time};
  MainThreadQueue mainThread;     // any thread may post; the frame loop runs it
  Services services{mainThread};  // outside services, each a do-nothing backend until one is installed
  TaskScheduler tasks{time, log};
  World world{*this};  // after everything its objects may use while being torn down
  Tweens tweens;
  Pools pools{world};
  std::unique_ptr<PhysicsSystem> physics;
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<RenderSystem> renderer;
  // Receives the controls clicked this frame, before the behaviours' updates.
  std::function<void(const Click&)> clickHandler;
  // Shown each frame's input as soon as it is read, while the screen is still the one the player
  // touched: the UI follows the finger with it (engine/ui/Widgets.h, HeldControlTracking).
  std::function<void(const Input&)> touchHandler;

  // The per-type state of T's single-instance accessor, made on first use. Safe from any thread;
  // the slot lives as long as the context.
  SingletonSlot& Singleton(std::type_index type);

  // Single instances of plain (non-behaviour) managers, created on first use and given this
  // context when T's constructor takes one: it is their owner, as a behaviour's is its world's.
  template <class T>
  T& Plain() {
    auto& slot = plain_[std::type_index(typeid(T))];
    if (!slot) {  // the control block keeps T's destructor
      if constexpr (std::is_constructible_v<T, Context&>)
        slot = std::make_shared<T>(*this);
      else
        slot = std::make_shared<T>();
    }
    return *static_cast<T*>(slot.get());
  }
  template <class T>
  void ResetPlain() {
    plain_.erase(std::type_index(typeid(T)));
  }

  // Scenes. LoadScene switches at the end of the frame; LoadSceneNow at once.
  void LoadScene(std::string name) { pendingScene_ = std::move(name); }
  bool LoadSceneNow(const std::string& name);
  void ApplyPendingScene();
  const std::string& activeScene() const { return activeScene_; }

 private:
  std::mutex singletonsLock_;  // guards the map itself; each slot has its own lock
  std::unordered_map<std::type_index, std::unique_ptr<SingletonSlot>> singletons_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> plain_;
  std::string pendingScene_;
  std::string activeScene_;
  Context* previous_ = nullptr;
  uint64_t serial_ = 0;
};

inline Context& Context::Current() {
  assert(detail::g_current && "no live Context");
  return *detail::g_current;
}

}  // namespace rebound
