// The engine's frame loop with many behaviours and waiting tasks: time per frame, beside its
// floor, a plain loop over the same number of objects with one virtual update each (the same
// position step) and one wake-time check each. The ratio of the two is the loop's overhead.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

using namespace rebound;

constexpr int kCount = 10000;

struct Mover : Behaviour {
  WaitForSeconds wait{1000.0f};
  void Update() override {
    Vec3 p = gameObject()->localPosition();
    p.y -= 2.0f * Context::Current().time.deltaTime;
    gameObject()->SetLocalPosition(p);
  }
  Task Sleep() {
    for (;;) co_await wait;
  }
};

void BM_FrameLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Context ctx;
  ctx.log.SetEnabled(false);
  Engine engine(ctx, std::make_unique<FixedClock>(60.0f));
  GameObject* root = ctx.world.CreateObject("root");
  for (int i = 0; i < n; ++i) {
    GameObject* go = ctx.world.CreateObject("obj");
    go->SetParent(root, false);
    auto* m = go->AddComponent<Mover>();
    m->StartTask("Sleep", m->Sleep());
  }
  engine.Frame();  // Start calls
  for (auto _ : state) engine.Frame();
  state.counters["behaviours"] = n;
  state.counters["tasks"] = static_cast<double>(ctx.tasks.RunningCount());
}
BENCHMARK(BM_FrameLoop)->Arg(kCount)->Unit(benchmark::kMicrosecond);

// The floor: what any frame loop over these objects must do at least.
struct PlainObject {
  Vec3 position;
};
struct PlainUpdater {
  virtual ~PlainUpdater() = default;
  virtual void Update(float dt) = 0;
};
struct PlainMover : PlainUpdater {
  PlainObject* object = nullptr;
  void Update(float dt) override {
    Vec3 p = object->position;
    p.y -= 2.0f * dt;
    object->position = p;
  }
};

void BM_PlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<PlainObject> objects(static_cast<size_t>(n));
  std::vector<std::unique_ptr<PlainUpdater>> updaters;
  std::vector<double> wakeTimes(static_cast<size_t>(n), 1000.0);
  for (PlainObject& o : objects) {
    auto m = std::make_unique<PlainMover>();
    m->object = &o;
    updaters.push_back(std::move(m));
  }
  double now = 0;
  int woken = 0;
  for (auto _ : state) {
    const float dt = 1.0f / 60.0f;
    now += dt;
    for (const auto& u : updaters) u->Update(dt);
    for (double& wake : wakeTimes)
      if (now >= wake) {
        wake = now + 1000.0;
        ++woken;
      }
    benchmark::DoNotOptimize(woken);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLoop)->Arg(kCount)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
