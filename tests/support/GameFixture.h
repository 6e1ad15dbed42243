// Runs the real game headless in a session of its own (support/Session.h): the build's assets, the
// game's components and physics, the scene "Main", the fixed 60 fps clock. Input is fed straight
// into the context.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"
#include "game/gameplay/PlayerController.h"
#include "support/FrameInput.h"
#include "support/Session.h"

namespace game::testing {

class GameTest : public ::testing::Test, public rebound::testing::Session {
 protected:
  // `beforeStart` may lay files into the data folder before the game reads it, or install
  // service doubles. Most tests start on the title screen; boot tests pass FirstScene::Boot.
  explicit GameTest(uint32_t seed = 1234, std::function<void(const std::string&)> beforeStart = nullptr,
                    game::FirstScene first = game::FirstScene::Main) {
    ctx.random.Seed(seed);
    AddAssetRoots();
    if (beforeStart) beforeStart(ctx.dataFolder);
    game::InstallGame(ctx);
    game::StartGame(ctx, first);
    Frames(1);  // GameStarter (or the boot's sign-in) runs on the first frame
  }

  GameManager& gm() { return *GameManager::Instance(); }
  PlayerController* pc() { return gm().PC_.Get(); }

  void Seconds(double s) { engine.RunSeconds(s); }
  // A finger that touches down in the next frame and lifts in the one after.
  void Tap() { TapAt({360, 1100}, false); }
  // The same at `p` (canvas pixels) through the window's pointer: down in the next frame, up in
  // the one after, which clicks the control it went down on.
  void TapAt(rebound::Vec2 p, bool routeToUi = true) {
    if (!routeToUi) {
      tapAt_ = p;
      tapPending_ = true;
      Frame();
      return;
    }
    PointerFrame([&](rebound::Input& in) { pointer_.Press(ctx, in, p); });
    PointerFrame([&](rebound::Input& in) { pointer_.Release(ctx, in, p); });
  }
  template <class F>
  void PointerFrame(F&& f) {
    rebound::testing::FrameWithInput(engine, [&](rebound::Input& in) {
      pointer_.BeginPoll(in);
      f(in);
    });
  }
  // The back key in the next frame, as the window's Escape or a script's "back" gives it.
  void Back() {
    backPending_ = true;
    Frame();
  }
  // A click on the control named `name` in the next frame, as a script's "click NAME" gives it.
  void Click(const std::string& name) {
    clicks_.push_back(name);
    Frame();
  }
  void Frame() {
    struct InputFeed : rebound::InputSource {
      GameTest* t = nullptr;
      void Feed(rebound::Input& in, const rebound::Time&) override {
        if (t->tapPending_) in.SetFinger(true, t->tapAt_);
        t->tapPending_ = false;
        if (t->backPending_) in.PressBack();
        t->backPending_ = false;
        for (std::string& c : t->clicks_) in.QueueClick(std::move(c));
        t->clicks_.clear();
      }
    } feed;
    feed.t = this;
    engine.SetInputSource(&feed);
    engine.Frame();
    engine.SetInputSource(nullptr);
    ctx.input.SetFinger(false, tapAt_);
  }
  void StartRun() {
    gm().Touch_GameStart();
    Frames(1);
  }
  // Frames until `done` holds, at most `limit` seconds of game time.
  void RunUntil(const std::function<bool()>& done, double limit = 30) {
    for (const double end = ctx.time.time + limit; !done() && ctx.time.time < end;) Frames(1);
  }
  // How often the trace shows a change to mode `mode` ("Main", "GamePlay", "GameOver").
  int ModeEntries(const std::string& mode) const { return TraceCount("\"to\":\"" + mode + "\""); }

 private:
  bool tapPending_ = false;
  bool backPending_ = false;
  rebound::Pointer pointer_;
  rebound::Vec2 tapAt_{360, 1100};
  std::vector<std::string> clicks_;
};

}  // namespace game::testing
