// Offscreen rendering: frames per second of a heavy frame (every obstacle row filled, items,
// effects and the full title UI over it), and the start-up time to the first presented frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/GameApp.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace rebound;

std::unique_ptr<Context> GameContext(const testing::TempFolder& data) {
  auto ctx = std::make_unique<Context>();
  ctx->log.SetEcho(false);
  ctx->resources.AddRoot(REBOUND_ASSETS_DIR);
  ctx->resources.AddRoot(REBOUND_GENERATED_ASSETS_DIR);
  ctx->dataFolder = data.string();
  return ctx;
}

void BM_HeavyFrame(benchmark::State& state) {
  const testing::TempFolder data("rebound-render-bench");
  auto ctx = GameContext(data);
  RendererOptions o;
  o.offscreen = true;
  auto r = GlesRenderer::Create(*ctx, o);
  GlesRenderer* renderer = r.get();
  ctx->renderer = std::move(r);
  Engine engine(*ctx, std::make_unique<FixedClock>(60.0f));
  game::InstallGame(*ctx);
  game::StartGame(*ctx, game::FirstScene::Main);
  engine.RunFrames(3);
  // 200 extra lit meshes over the playfield, in three queues.
  static const Material kMats[3] = {{"a", {0.9f, 0.3f, 0.3f, 1}, "", 2000},
                                    {"b", {0.3f, 0.9f, 0.5f, 0.6f}, "", 3000, true},
                                    {"c", {0.3f, 0.5f, 0.9f, 1}, "", 2450}};
  for (int i = 0; i < 200; ++i) {
    GameObject* go = ctx->world.CreateObject("load");
    go->SetLocalPosition({-3.0f + (i % 10) * 0.66f, 1.0f + (i / 10) * 0.6f, 0});
    go->SetLocalScale({0.5f, 0.5f, 0.5f});
    auto* m = go->AddComponent<MeshRenderer>();
    m->mesh = i % 2 ? MeshKind::Sphere : MeshKind::Box;
    m->SetSharedMaterial(&kMats[i % 3]);
  }
  for (auto _ : state) {
    renderer->Render();
    benchmark::DoNotOptimize(renderer->ReadFrame().rgba[0]);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  ctx->world.DestroyAll();
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupToFirstFrame(benchmark::State& state) {
  const testing::TempFolder data("rebound-render-bench");
  for (auto _ : state) {
    auto ctx = GameContext(data);
    RendererOptions o;
    o.offscreen = true;
    auto r = GlesRenderer::Create(*ctx, o);
    ctx->renderer = std::move(r);
    Engine engine(*ctx, std::make_unique<FixedClock>(60.0f));
    game::InstallGame(*ctx);
    game::StartGame(*ctx, game::FirstScene::Main);
    engine.Frame();  // draws and presents the first frame
    ctx->world.DestroyAll();
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
