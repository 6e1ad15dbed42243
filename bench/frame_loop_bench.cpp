// The engine's frame loop with many behaviours and waiting tasks: time per frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

using namespace rebound;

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
BENCHMARK(BM_FrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
