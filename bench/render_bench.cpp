// Offscreen rendering at 720 x 1280: frames per second of the heavy frame (the title screen's full
// UI over the playfield with 200 extra lit meshes, opaque and blended, in three queues) and of its
// floor, a clear-only frame of the same renderer with nothing to draw (both read the frame back,
// so the driver finishes it); then the start-up time to the first presented frame.
//   render_bench [--heavy-png FILE]   (FILE: the heavy frame as a PNG, to compare pictures)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "bench/FloorRatio.h"
#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gles/GlesRenderer.h"
#include "game/GameApp.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace rebound;

std::string heavyPng;  // from --heavy-png

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::unique_ptr<Context> GameContext(const testing::TempFolder& data) {
  auto ctx = std::make_unique<Context>();
  ctx->log.SetEcho(false);
  ctx->settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");  // the game reads them
  ctx->resources.AddRoot(REBOUND_ASSETS_DIR);
  ctx->resources.AddRoot(REBOUND_GENERATED_ASSETS_DIR);
  ctx->dataFolder = data.string();
  return ctx;
}

GlesRenderer* AttachRenderer(Context& ctx) {
  RendererOptions o;
  o.offscreen = true;
  auto r = GlesRenderer::Create(ctx, o);
  GlesRenderer* renderer = r.get();
  ctx.renderer = std::move(r);
  return renderer;
}

void MeasureFrames(benchmark::State& state, GlesRenderer& renderer) {
  Image frame;
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) {
    renderer.Render();
    renderer.ReadFrame(frame);
    benchmark::DoNotOptimize(frame.rgba[0]);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The driver's own threads do most of the work: their CPU time per frame, which a busy machine
  // stretches less than the wall time.
  state.counters["all_threads_cpu_ms"] =
      (ProcessCpuSeconds() - cpuBefore) * 1e3 / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["triangles"] = static_cast<double>(renderer.trianglesDrawn());  // of the scene, per frame
}

void BM_HeavyFrame(benchmark::State& state) {
  const testing::TempFolder data("rebound-render-bench");
  auto ctx = GameContext(data);
  GlesRenderer* renderer = AttachRenderer(*ctx);
  Engine engine(*ctx, std::make_unique<FixedClock>(60.0f));
  game::InstallGame(*ctx);
  game::StartGame(*ctx, game::FirstScene::Main);
  engine.RunFrames(3);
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
  if (!heavyPng.empty()) {
    renderer->Render();
    renderer->SaveScreenshot(heavyPng);
  }
  MeasureFrames(state, *renderer);
  ctx->world.DestroyAll();
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClearFrame(benchmark::State& state) {
  const testing::TempFolder data("rebound-render-bench");
  auto ctx = GameContext(data);
  MeasureFrames(state, *AttachRenderer(*ctx));
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartupToFirstFrame(benchmark::State& state) {
  const testing::TempFolder data("rebound-render-bench");
  for (auto _ : state) {
    auto ctx = GameContext(data);
    AttachRenderer(*ctx);
    Engine engine(*ctx, std::make_unique<FixedClock>(60.0f));
    game::InstallGame(*ctx);
    game::StartGame(*ctx, game::FirstScene::Main);
    engine.Frame();  // draws and presents the first frame
    ctx->world.DestroyAll();
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--heavy-png") == 0 && i + 1 < argc)
      heavyPng = argv[++i];
    else
      argv[kept++] = argv[i];
  }
  return rebound::bench::RunWithFloorRatios(kept, argv, {{"BM_HeavyFrame", "BM_ClearFrame"}});
}
