// Physics cost of a heavy frame: 500 bodies, 300 of them dropped (dynamic, solid) and piled in
// the walled playfield, 200 kinematic triggers falling through the pile and wrapping to the top.
// Measures one frame (one fixed step, contact scan and notices) after the pile has settled.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Components.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"

namespace {

using namespace rebound;

struct Faller : Behaviour {
  float speed = 3;
  void Update() override {
    Vec3 p = gameObject()->position();
    p.y -= speed * Context::Current().time.deltaTime;
    if (p.y < -1) p.y = 14;
    gameObject()->SetPosition(p);
  }
};

struct Counter : Component {
  long* notices = nullptr;
  void OnTriggerEnter(Collider*) override { ++*notices; }
};

void BM_PhysicsHeavyFrame(benchmark::State& state) {
  Context ctx;
  ctx.log.SetEnabled(false);
  ctx.log.SetEcho(false);
  RegisterEngineComponents(ctx.registry);
  ctx.settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, -9.81f, 0});
  Engine engine(ctx, std::make_unique<FixedClock>(60.0f));
  long notices = 0;

  auto wall = [&](Vec3 pos, Vec3 size) {
    GameObject* go = ctx.world.CreateObject("wall");
    go->SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
  };
  wall({0, -0.5f, 0}, {8, 1, 2});
  wall({-4, 7, 0}, {1, 16, 2});
  wall({4, 7, 0}, {1, 16, 2});

  for (int i = 0; i < 300; ++i) {
    GameObject* go = ctx.world.CreateObject("dropped");
    go->SetPosition({float(i % 9) * 0.75f - 3.0f + 0.01f * float(i % 7), 0.5f + float(i / 9) * 0.75f, 0});
    auto* rb = go->AddComponent<Rigidbody>();
    rb->freezePositionZ = true;
    go->AddComponent<SphereCollider>()->SetRadius(0.35f);
  }
  for (int i = 0; i < 197; ++i) {
    GameObject* go = ctx.world.CreateObject("falling");
    go->SetPosition({float(i % 8) * 0.8f - 2.8f, float(i % 25) * 0.6f, 0});
    go->AddComponent<Rigidbody>()->SetKinematic(true);
    go->AddComponent<SphereCollider>()->SetTrigger(true);
    go->AddComponent<Faller>();
    go->AddComponent<Counter>()->notices = &notices;
  }
  for (int f = 0; f < 600; ++f) engine.Frame();  // let the pile settle
  notices = 0;

  for (auto _ : state) engine.Frame();
  state.counters["notices/frame"] = benchmark::Counter(double(notices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsHeavyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
