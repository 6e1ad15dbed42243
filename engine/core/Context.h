// The process context owns everything the game calls "process-wide": the world, clock, input,
// random source, settings, log, resources, pools, tasks, tweens, trace, device services, the
// optional systems and the single instances. A test builds a fresh one per case; the app builds
// one. Context::Current() is the most recently constructed live context.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Pool.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"
#include "engine/core/Systems.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Device.h"
#include "engine/platform/Preferences.h"

namespace rebound {

// Per-type state of a single-instance accessor.
struct SingletonSlot {
  Handle instance;
  std::recursive_mutex lock;  // re-entrant: a manager's Awake may ask for its own instance
  bool applicationIsQuitting = false;
};

class Context {
 public:
  Context();
  Context(const Context&) = delete;
  ~Context();
  static Context& Current();
  static bool HasCurrent();

  Log log;
  Settings settings;
  Device device;
  Preferences prefs;
  std::string dataFolder;  // GameInfo.dat and the preferences live directly in it
  Time time;
  Input input;
  Random random;
  ComponentRegistry registry;
  Resources resources;
  Trace trace;
  World world;  // after everything its objects may use while being torn down
  TaskScheduler tasks;
  Tweens tweens;
  Pools pools;
  std::unique_ptr<PhysicsSystem> physics;
  std::unique_ptr<AudioSystem> audio;
  std::unique_ptr<RenderSystem> renderer;
  // Receives the controls clicked this frame, before the behaviours' updates.
  std::function<void(const Click&)> clickHandler;

  SingletonSlot& Singleton(std::type_index type);

  // Single instances of plain (non-behaviour) managers, created on first use.
  template <class T>
  T& Plain() {
    auto& slot = plain_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();  // the control block keeps T's destructor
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
  std::unordered_map<std::type_index, std::unique_ptr<SingletonSlot>> singletons_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> plain_;
  std::string pendingScene_;
  std::string activeScene_;
  Context* previous_ = nullptr;
};

}  // namespace rebound
