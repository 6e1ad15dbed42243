// A run on a wall-clock-like loop (uneven frame times, the window's pointer tapping the controls,
// the bot playing) recorded, then replayed the way `--headless --replay` does: the same events,
// byte for byte, and so the same score.
#include "engine/input/Replay.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>

#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"
#include "game/GameApp.h"
#include "game/core/GameManager.h"
#include "game/gameplay/AutoPlayer.h"
#include "game/ui/UIManager.h"
#include "support/Session.h"

namespace {

constexpr uint32_t kSeed = 4321;

// Frame times as a busy desktop hands them out, repeating.
class UnevenClock : public rebound::Clock {
 public:
  float NextFrame() override { return kSteps[next_++ % kSteps.size()]; }

 private:
  static constexpr std::array<float, 7> kSteps{0.0166f, 0.021f, 0.0123f, 0.0345f, 0.0167f, 0.0099f, 0.05f};
  size_t next_ = 0;
};

// START on the title, when the title is up and nothing covers it.
const rebound::GameObject* TitleStart() {
  game::UIManager* ui = game::UIManager::Instance();
  rebound::GameObject* title = ui ? ui->root_Main() : nullptr;
  rebound::GameObject* start = title ? title->Find("button_start") : nullptr;
  if (!start || !start->activeInHierarchy()) return nullptr;
  const rebound::UiRect r = rebound::RectOf(start);
  return rebound::HitTest(rebound::Context::Current(), {r.x + r.w / 2, r.y + r.h / 2}) == start ? start
                                                                                                : nullptr;
}

// The window's side: the pointer taps START on the title (a click by handle, as a real tap
// gives), a stray drag on the playfield, the back key once; the bot plays the runs. Now and then
// the window loses its focus for a while, the finger lifted as it goes: the game is held, then
// counts down, over frames in which game time stands still.
class WindowLikeInput : public rebound::InputSource {
 public:
  explicit WindowLikeInput(rebound::Context& ctx) : ctx_(ctx) {}
  void Feed(rebound::Input& in, const rebound::Time& t) override {
    pointer_.BeginPoll(in);
    const uint64_t f = t.frameCount;
    if (ctx_.device.paused) {
      if (++heldFeeds_ == 40) ctx_.device.paused = false;
      return;
    }
    if (ctx_.device.halted()) return;  // the count-down
    // A whole stay in the background seen in one poll, as a phone's SDL hands it over: the
    // window starts the count-down itself.
    if (f % 300 == 60 && f != awayAt_) {
      awayAt_ = f;
      ctx_.device.inBackground = true;
      LetGo(in);
      ctx_.device.inBackground = false;
      ctx_.device.resumeCountdown = rebound::Device::kResumeCountdownFrom;
      return;
    }
    if (f % 300 == 120 && f != pausedAt_) {
      pausedAt_ = f;
      heldFeeds_ = 0;
      ctx_.device.paused = true;
      LetGo(in);
      return;
    }
    if (pressed_) {
      pointer_.Release(ctx_, in, startAt_);
      pressed_ = false;
      return;
    }
    // The title's START is the pointer's: a tap a few frames after it shows.
    if (const rebound::GameObject* start = TitleStart()) {
      if (f % 8 == 0) {
        const rebound::UiRect r = rebound::RectOf(start);
        startAt_ = {r.x + r.w / 2, r.y + r.h / 2};
        pointer_.Press(ctx_, in, startAt_);
        pressed_ = true;
      }
      return;
    }
    // After a game over the back key, not the bot's retry, goes back to the title.
    if (game::GameManager::Instance()->CurrentModeState == game::GameManager::ModeStates::GameOver) {
      if (++overFrames_ == 20) in.PressBack();
      return;
    }
    overFrames_ = 0;
    if (f % 300 == 200) {  // a drag on the playfield, held over a few frames
      pointer_.Press(ctx_, in, {300, 900});
    } else if (f % 300 == 203) {
      pointer_.Move(ctx_, in, {320, 950});
    } else if (f % 300 == 240) {
      // A script's tap while the pointer holds the finger: one touch ends, a new one begins.
      in.SetFinger(false, {320, 950});
      in.SetFinger(true, {360, 1100});
    } else if (f % 300 == 247) {
      pointer_.Release(ctx_, in, {330, 960});
    } else if (f % 300 < 200 || f % 300 > 247) {
      bot_.Feed(in, t);
    }
  }

 private:
  // The window lets the finger go when it loses the game (focus, background).
  void LetGo(rebound::Input& in) {
    in.SetFinger(false, {});
    pressed_ = false;
  }

  rebound::Context& ctx_;
  rebound::Pointer pointer_;
  game::AutoPlayer bot_;
  rebound::Vec2 startAt_;
  bool pressed_ = false;
  int overFrames_ = 0;
  uint64_t pausedAt_ = 0, awayAt_ = 0;
  int heldFeeds_ = 0;
};

struct Game : rebound::testing::Session {
  explicit Game(std::unique_ptr<rebound::Clock> clock, uint32_t seed)
      : Session(std::move(clock)), defaults(ctx.settings) {
    ctx.random.Seed(seed);
    AddAssetRoots();
  }
  void Start() {
    game::InstallGame(ctx);
    game::StartGame(ctx);
  }
  ~Game() { ctx.world.DestroyAll(); }

  const rebound::Settings defaults;
};

struct Recorded {
  std::string trace, replay;
};

Recorded RecordWindowLikeRun(const std::string& gravity) {
  Game g(std::make_unique<UnevenClock>(), kSeed);
  g.ctx.settings.ApplyAssignment("physics.gravity=" + gravity);
  WindowLikeInput window(g.ctx);
  rebound::InputRecorder recorder(g.ctx, &window,
                                  rebound::RecordingHeader(kSeed, g.ctx.settings, g.defaults));
  g.engine.SetInputSource(&recorder);
  g.Start();
  g.engine.RunSeconds(60);
  return {g.trace.str(), recorder.Text()};
}

std::string Replayed(const rebound::Replay& replay) {
  Game g(std::make_unique<rebound::ReplayClock>(replay), replay.seed);
  for (const std::string& s : replay.settings) g.ctx.settings.ApplyAssignment(s);
  rebound::ReplayInput input(g.ctx, replay);
  g.engine.SetInputSource(&input);
  g.Start();
  g.engine.RunFrames(replay.frames.size());
  input.CheckEnd();
  return g.trace.str();
}

std::string Scores(const std::string& trace) {
  std::istringstream in(trace);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("\"event\":\"score\"") != std::string::npos ||
        line.find("\"event\":\"gameover\"") != std::string::npos)
      out += line + "\n";
  return out;
}

TEST(ReplayTest, AWindowLikeRunReplaysWithTheSameEventsAndScore) {
  const Recorded run = RecordWindowLikeRun("-10.5");
  const rebound::Replay replay = rebound::ParseReplay(run.replay, "recorded");
  ASSERT_EQ(replay.settings, std::vector<std::string>{"physics.gravity=-10.5"});
  ASSERT_NE(run.replay.find(" tapped "), std::string::npos) << "START was tapped through the pointer\n"
                                                            << run.replay << run.trace;
  ASSERT_NE(run.replay.find(" move "), std::string::npos);
  ASSERT_NE(run.replay.find(" pause\n"), std::string::npos);
  ASSERT_NE(run.replay.find(" resume\n"), std::string::npos);
  ASSERT_NE(Scores(run.trace), "") << "the recorded run scored nothing";
  ASSERT_NE(run.trace.find("\"to\":\"GamePlay\""), std::string::npos);
  ASSERT_NE(run.trace.find("\"to\":\"Main\"", run.trace.find("\"to\":\"GameOver\"")), std::string::npos)
      << "no way back to the title after a game over";

  const std::string again = Replayed(replay);
  EXPECT_EQ(Scores(again), Scores(run.trace));
  EXPECT_TRUE(again == run.trace) << "the replay's events differ from the recorded run's";
}

TEST(ReplayTest, AReplayThatGoesOutOfStepSaysWhere) {
  const Recorded run = RecordWindowLikeRun("-9.81");
  struct Case {
    const char* what;
    void (*spoil)(rebound::Replay&);
    const char* error;
  };
  const Case cases[] = {
      {"a frame time", [](rebound::Replay& r) { r.frames[0] += 0.001f; }, "recorded at game time"},
      {"a tapped control's slot",
       [](rebound::Replay& r) {
         for (rebound::ScriptCommand& c : r.commands)
           if (c.kind == rebound::ScriptCommand::Kind::Tapped) c.slot += 1;
       },
       "the tapped control button_start is not in world slot"},
      // The same frames and input on another seed: only the trace's hashes tell.
      {"the seed", [](rebound::Replay& r) { r.seed += 1; }, "differ from the recorded run's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rebound::Replay replay = rebound::ParseReplay(run.replay, "recorded");
    c.spoil(replay);
    try {
      Replayed(replay);
      ADD_FAILURE() << "the spoilt replay ran to its end";
    } catch (const std::runtime_error& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind("recorded:", 0), 0u) << m;
      EXPECT_NE(m.find("the replay went out of step at frame "), std::string::npos) << m;
      EXPECT_NE(m.find(c.error), std::string::npos) << m;
    }
  }
}

}  // namespace
