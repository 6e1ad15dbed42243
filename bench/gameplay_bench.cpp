// The game headless: a heavy frame (500 obstacles, 300 of them dropped and piled on the floor,
// effects running) and an autoplayed session measured in game seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "engine/core/Context.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"
#include "game/gameplay/AutoPlayer.h"
#include "game/gameplay/ObjectComponent.h"
#include "game/gameplay/PlayerController.h"
#include "tests/support/TempFolder.h"

using game::GameManager;
using game::ObjectComponent;
using game::PlayerController;

namespace {

using namespace rebound;

// A fresh game per instance, with a fixed seed and a fixed 60 Hz clock, so that runs start alike
// and game time does not depend on how long a frame takes.
struct Game {
  testing::TempFolder data{"rebound-bench"};  // outlives the context
  Context ctx;
  Engine engine{ctx, std::make_unique<FixedClock>(60.0f)};
  Game() {
    ctx.log.SetEnabled(false);
    ctx.random.Seed(11);
    // Settings, asset roots and the data folder are in place before InstallGame and StartGame,
    // which get them through the context.
    ctx.settings.LoadDefaults(std::string(REBOUND_ASSETS_DIR) + "/settings.json");
    ctx.resources.AddRoot(REBOUND_ASSETS_DIR);
    ctx.resources.AddRoot(REBOUND_GENERATED_ASSETS_DIR);
    ctx.dataFolder = data.string();
    game::InstallGame(ctx);
    game::StartGame(ctx, game::FirstScene::Main);
    engine.Frame();
  }
  GameManager& gm() { return *GameManager::Instance(); }
};

// Takes an obstacle from the pool and enters it in the manager's list by hand, as the generator is
// not used here. A dropped one also turns from a kinematic trigger into a solid, moving body.
void SpawnObstacle(Game& g, Vec3 at, bool dropped) {
  GameManager& gm = g.gm();
  GameObject* o = g.ctx.pools.Spawn(gm._resourceEnemyObject, gm.Root_Enemy.Get(), at, {0, 180, 0});
  auto* oc = o->GetComponent<ObjectComponent>();
  oc->SetData(2);
  if (dropped) {
    oc->_isDrop = true;
    oc->_rigidbody->SetKinematic(false);
    oc->_sphereCol->SetTrigger(false);
  }
  gm._objectList->push_back(o);
}

void BM_HeavyFrame(benchmark::State& state) {
  Game g;
  g.gm().Touch_GameStart();
  g.engine.Frame();
  // With the generator task stopped, the obstacles come from the two loops below.
  g.gm().StopTask("ObjectGenerator");
  g.gm().PC_->_onPowerAttack = true;  // keep the run going
  for (int i = 0; i < 300; ++i)       // a pile on the floor, ten abreast
    SpawnObstacle(
        g, {-3.0f + 0.66f * static_cast<float>(i % 10), 0.0f + 0.72f * static_cast<float>(i / 10), 0}, true);
  // These stay undropped, in a slanting line from (-2.8, 14) to about (2.77, 23.95).
  for (int i = 0; i < 200; ++i)
    SpawnObstacle(g, {-2.8f + 0.028f * static_cast<float>(i), 14.0f + 0.05f * static_cast<float>(i), 0},
                  false);
  for (int i = 0; i < 120; ++i) g.engine.Frame();  // let the pile settle
  int frame = 0;
  for (auto _ : state) {
    // Restarts the effects on timed frames 0, 60, 120 and so on, with the clock paused so that
    // only Frame() is measured.
    if (frame++ % 60 == 0) {
      state.PauseTiming();
      g.gm().PC_->OnPowerAttack({0, 6, 0});
      g.gm().GetSpecialItem();
      state.ResumeTiming();
    }
    g.engine.Frame();
  }
  // Read after the run, so it shows what is still listed, not the 500 spawned.
  state.counters["obstacles"] = static_cast<double>(g.gm()._objectList->size());
}
BENCHMARK(BM_HeavyFrame)->Unit(benchmark::kMicrosecond);

void BM_AutoplaySession(benchmark::State& state) {
  const double gameSeconds = 120;
  double wall = 0;
  for (auto _ : state) {
    Game g;
    game::AutoPlayer bot;
    g.engine.SetInputSource(&bot);
    // Started once the game is built, so the set-up counts in the benchmark's own time but not in
    // the counter: 3 runs of 120 s played in 1.5 s would give 240.
    const auto start = std::chrono::steady_clock::now();
    g.engine.RunSeconds(gameSeconds);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["game_s_per_wall_s"] = gameSeconds * static_cast<double>(state.iterations()) / wall;
}
BENCHMARK(BM_AutoplaySession)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
