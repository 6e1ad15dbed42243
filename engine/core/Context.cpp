#include "engine/core/Context.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "engine/core/GameObject.h"

namespace rebound {
Context* detail::g_current = nullptr;
using detail::g_current;

namespace {
std::atomic<uint64_t> g_serials{0};
}  // namespace

Context::Context() : previous_(g_current), serial_(++g_serials) { g_current = this; }

Context::~Context() {
  // A context that is not the newest would leave Current() naming freed memory.
  if (g_current != this) {
    std::fputs("rebound: contexts must end in the reverse order of their construction\n", stderr);
    std::abort();
  }
  // Everything that may still reach the world goes while this context is current: task frames
  // first (their locals may hand objects back to pools), then the systems and plain managers.
  tasks.Clear();
  physics.reset();
  audio.reset();
  renderer.reset();
  plain_.clear();
  g_current = previous_;
}

SingletonSlot& Context::Singleton(std::type_index type) {
  const std::lock_guard<std::mutex> guard(singletonsLock_);
  auto& slot = singletons_[type];
  if (!slot) slot = std::make_unique<SingletonSlot>();
  return *slot;
}

bool Context::LoadSceneNow(const std::string& name) {
  const std::vector<ObjectDef>* scene = resources.LoadScene(name);
  if (!scene) {
    log.Error("scene \"" + name + "\" not found");
    return false;
  }
  world.DestroySceneObjects();
  activeScene_ = name;
  trace.Emit("scene").Str("name", name);
  for (const ObjectDef& def : *scene) world.Instantiate(def);
  return true;
}

void Context::ApplyPendingScene() {
  if (pendingScene_.empty()) return;
  const std::string name = std::move(pendingScene_);
  pendingScene_.clear();
  LoadSceneNow(name);
}

}  // namespace rebound
