// Frame-stepped tasks: eager start, waits in game time, stopping by name, lifetime with the owner.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "support/Session.h"

namespace rebound {
namespace {

using TaskTest = testing::EngineTest;

// Counts live instances, so a test can see that a stopped task's locals were destroyed.
struct Alive {
  int* n;
  explicit Alive(int* c) : n(c) { ++*n; }
  ~Alive() { --*n; }
};

struct Host : Behaviour {
  std::vector<std::string> log;
  int alive = 0;

  Task Steps(std::string name, int count) {
    Alive guard(&alive);
    for (int i = 0; i < count; ++i) {
      log.push_back(name + std::to_string(i));
      co_await NextFrame();
    }
    log.push_back(name + "-end");
  }
  Task Sleeper(const WaitForSeconds* wait, int times) {
    Alive guard(&alive);
    for (int i = 0; i < times; ++i) {
      co_await *wait;
      log.push_back("woke@" + std::to_string(Context::Current().time.frameCount));
    }
  }
  Task Waiter(TaskRef other) {
    co_await WaitForTask(other);
    log.push_back("other ended");
  }
};

TEST_F(TaskTest, StartingRunsTheBodyAtOnceUpToTheFirstWait) {
  auto* h = ctx.world.CreateObject("h")->AddComponent<Host>();
  h->StartTask("A", h->Steps("a", 2));
  EXPECT_EQ(h->log, (std::vector<std::string>{"a0"}));
  Frames(1);
  EXPECT_EQ(h->log, (std::vector<std::string>{"a0", "a1"}));
  Frames(1);
  EXPECT_EQ(h->log.back(), "a-end");
  EXPECT_EQ(h->alive, 0);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
}

// A wait for the next frame entered during a frame's every-frame calls ends at the next frame,
// not in the task pass later in this one: the frame it was entered in does not count. Every game
// task that yields a frame (the ads' waits, the boot's polling, the play clock) relies on it;
// resumed in the frame it waited in, each would take two steps in its first frame. Due tasks
// then resume in start order, whichever frame started them.
TEST_F(TaskTest, ANextFrameWaitEnteredInAFrameEndsAtTheNextFrameNotInThisOne) {
  struct Starter : Behaviour {
    std::vector<std::string> steps;  // "<task>@<frame>"
    uint64_t startAt = 0;
    void Update() override {
      if (Context::Current().time.frameCount == startAt) StartTask("Counter", Count("update"));
    }
    Task Count(std::string who) {
      for (int i = 0; i < 3; ++i) {
        steps.push_back(who + "@" + std::to_string(Context::Current().time.frameCount));
        co_await NextFrame();
      }
    }
    Task Spawner() {
      co_await NextFrame();
      StartTask("Counter", Count("task"));
    }
  };
  auto* s = ctx.world.CreateObject("s")->AddComponent<Starter>();
  s->startAt = 2;
  s->StartTask("Spawner", s->Spawner());
  Frames(1);
  EXPECT_EQ(s->steps, (std::vector<std::string>{"task@1"}));
  Frames(1);
  EXPECT_EQ(s->steps, (std::vector<std::string>{"task@1", "update@2", "task@2"}));
  Frames(2);
  EXPECT_EQ(s->steps,
            (std::vector<std::string>{"task@1", "update@2", "task@2", "task@3", "update@3", "update@4"}));
}

TEST_F(TaskTest, WaitsCountGameTimeUnderATimeScaleAndReuseOneWaitObject) {
  auto* h = ctx.world.CreateObject("h")->AddComponent<Host>();
  const WaitForSeconds halfSecond(0.5f);
  ctx.time.timeScale = 0.5f;  // half a game second takes 60 frames
  h->StartTask("S", h->Sleeper(&halfSecond, 2));
  h->StartTask("T", h->Sleeper(&halfSecond, 1));  // the same wait object, shared
  Frames(130);
  EXPECT_EQ(h->log, (std::vector<std::string>{"woke@60", "woke@60", "woke@120"}));
}

TEST_F(TaskTest, StopByNameEndsEveryRunningTaskOfThatNameAndDestroysLocals) {
  auto* h = ctx.world.CreateObject("h")->AddComponent<Host>();
  h->StartTask("Wave", h->Steps("w", 100));
  h->StartTask("Wave", h->Steps("v", 100));
  const TaskRef other = h->StartTask("Clock", h->Steps("c", 100));
  h->StartTask("Watch", h->Waiter(h->StartTask("Wave", h->Steps("x", 100))));
  EXPECT_EQ(h->alive, 4);
  Frames(2);
  h->StopTask("Wave");
  EXPECT_EQ(ctx.tasks.RunningCount(), 2u) << "stopped tasks read as not running at once";
  Frames(1);
  EXPECT_EQ(h->alive, 1) << "the three waves' frames are destroyed after the frame's task pass";
  EXPECT_EQ(h->log.back(), "other ended") << "a stopped task wakes whoever waits on it";
  EXPECT_TRUE(ctx.tasks.IsRunning(other));
  h->StopTask("Wave");  // nothing left of that name: harmless
  EXPECT_TRUE(ctx.tasks.IsRunning(other));
}

TEST_F(TaskTest, TasksEndWithTheirOwnerDestroyedOrDeactivated) {
  GameObject* a = ctx.world.CreateObject("a");
  auto* h = a->AddComponent<Host>();
  h->StartTask("A", h->Steps("a", 100));
  int* alive = &h->alive;
  a->SetActive(false);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
  Frames(1);
  EXPECT_EQ(*alive, 0);
  a->SetActive(true);
  h->StartTask("B", h->Steps("b", 100));
  ctx.world.Destroy(a);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
  EXPECT_EQ(*alive, 1) << "only marked so far";
  ctx.tasks.Sweep();  // what the frame does before reclaiming the owner's memory
  EXPECT_EQ(*alive, 0);
  Frames(1);
}

TEST_F(TaskTest, ATaskThatStopsItselfOrDestroysItsOwnerFinishesItsStepSafely) {
  struct SelfStopper : Behaviour {
    int* afterStop_ = nullptr;
    int& afterStop = *afterStop_;
    explicit SelfStopper(int* counter) : afterStop_(counter) {}
    Task Run() {
      co_await NextFrame();
      StopTask("Run");
      ++afterStop;  // the rest of this step still runs; the frame goes once it suspends
      co_await NextFrame();
      ++afterStop;
    }
    Task Suicide() {
      co_await NextFrame();
      gameObject()->world().Destroy(gameObject());
      co_await NextFrame();
    }
  };
  int afterStop = 0;  // outlives the behaviour, which destroys itself
  auto* s = ctx.world.CreateObject("s")->AddComponent<SelfStopper>(&afterStop);
  s->StartTask("Run", s->Run());
  s->StartTask("Suicide", s->Suicide());
  Frames(1);
  EXPECT_EQ(afterStop, 1);
  Frames(3);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
}

TEST_F(TaskTest, AnExceptionEndsOnlyThatTaskAndIsLogged) {
  struct Thrower : Behaviour {
    Task Boom() {
      co_await NextFrame();
      throw std::runtime_error("boom");
    }
  };
  auto* t = ctx.world.CreateObject("t")->AddComponent<Thrower>();
  t->StartTask("Boom", t->Boom());
  Frames(2);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
  EXPECT_EQ(ctx.log.ErrorCount(), 1u);
}

// A stopped task's locals may start and stop tasks from their destructors: enough of them to
// make every list the scheduler keeps grow, while it is stopping, sweeping or being cleared.
struct Spawner : Behaviour {
  int started = 0;
  struct StartsOnDestroy {
    Spawner* host;
    int count;
    ~StartsOnDestroy() {
      for (int i = 0; i < count; ++i) host->StartTask("Child", host->Child());
      host->StopTask("Victim");
    }
  };
  Task Child() {
    ++started;
    co_await NextFrame();
  }
  Task Victim(int count) {
    StartsOnDestroy guard{this, count};
    for (;;) co_await NextFrame();
  }
  Task StopsOthers() {
    co_await NextFrame();
    StopTask("Victim");  // from inside the task pass
    co_await NextFrame();
  }
};

TEST_F(TaskTest, LocalsThatStartTasksWhenDestroyedAreSafeWhereverTheTaskIsStopped) {
  GameObject* go = ctx.world.CreateObject("s");
  auto* s = go->AddComponent<Spawner>();
  for (int i = 0; i < 8; ++i) s->StartTask("Victim", s->Victim(64));
  s->StopTask("Victim");  // stopped from outside a pass
  Frames(1);
  EXPECT_EQ(s->started, 8 * 64);
  s->StartTask("Victim", s->Victim(64));
  s->StartTask("Stopper", s->StopsOthers());
  Frames(2);  // stopped from inside a pass
  EXPECT_EQ(s->started, 9 * 64);
  for (int i = 0; i < 4; ++i) s->StartTask("Victim", s->Victim(64));
  ctx.world.Destroy(go);  // stopped by the owner's end, swept before its memory goes
  Frames(1);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
  auto* again = ctx.world.CreateObject("t")->AddComponent<Spawner>();
  again->StartTask("Victim", again->Victim(64));
  ctx.tasks.Clear();  // the context's end: children started meanwhile go as well
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
}

TEST_F(TaskTest, WaitingOnATaskThatHasEndedContinuesAtOnce) {
  auto* h = ctx.world.CreateObject("h")->AddComponent<Host>();
  const TaskRef done = h->StartTask("Done", h->Steps("d", 0));
  h->StartTask("Watch", h->Waiter(done));
  EXPECT_EQ(h->log.back(), "other ended");
}

// Tasks that come due in one pass resume in the order they were started, whatever they waited
// for and however long; a waiter wakes in the same pass when the task it waits on ends earlier
// in that pass, and in the next one when it ends later; a long wait never wakes early.
TEST_F(TaskTest, DueTasksResumeInStartOrderWhateverTheyWaitedFor) {
  struct Order : Behaviour {
    std::vector<std::string> log;
    TaskRef stopped;
    Task Sleep(std::string name, float seconds) {
      const WaitForSeconds wait(seconds);
      co_await wait;
      log.push_back(name);
    }
    Task Frame(std::string name) {
      co_await NextFrame();
      log.push_back(name);
    }
    Task Watch(std::string name, TaskRef other) {
      co_await WaitForTask(other);
      log.push_back(name + "@" + std::to_string(Context::Current().time.frameCount));
    }
    Task Stopper() {
      co_await NextFrame();
      StopTask(stopped);
      log.push_back("stopper");
    }
    Task Forever() {
      for (;;) co_await NextFrame();
    }
  };
  auto* o = ctx.world.CreateObject("o")->AddComponent<Order>();
  const TaskRef early = o->StartTask("Forever", o->Forever());
  o->StartTask("Watch", o->Watch("early-waiter", early));  // before the stopper: the next pass
  o->StartTask("Sleep", o->Sleep("long", 0.05f));
  o->stopped = early;
  o->StartTask("Stopper", o->Stopper());
  const TaskRef late = o->StartTask("Forever", o->Forever());
  o->StartTask("Watch", o->Watch("late-waiter", early));  // after it: this pass
  o->StartTask("Frame", o->Frame("frame"));
  o->StartTask("Sleep", o->Sleep("short", 0.01f));
  o->StartTask("Sleep", o->Sleep("never", 1000.0f));
  Frames(1);
  EXPECT_EQ(o->log, (std::vector<std::string>{"stopper", "late-waiter@1", "frame", "short"}));
  Frames(1);
  EXPECT_EQ(o->log.back(), "early-waiter@2");
  Frames(1);  // 0.05 s is three frames at 60 fps
  EXPECT_EQ(o->log.back(), "long");
  Frames(600);
  EXPECT_EQ(o->log.size(), 6u) << "the 1000 s wait does not wake";
  EXPECT_TRUE(ctx.tasks.IsRunning(late));
  o->StopTask("Forever");
  o->StopTask("Sleep");
  Frames(1);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
}

// Long waits started and stopped over and over are dropped from the timer queue without
// disturbing the waits still running beside them.
TEST_F(TaskTest, ManyStoppedLongWaitsLeaveTheLiveOnesOnTime) {
  auto* h = ctx.world.CreateObject("h")->AddComponent<Host>();
  const WaitForSeconds forever(1e6f), half(0.5f);
  h->StartTask("Keep", h->Sleeper(&half, 2));
  for (int i = 0; i < 2000; ++i) {
    h->StartTask("Drop", h->Sleeper(&forever, 1));
    h->StopTask("Drop");
    if (i % 100 == 99) Frames(1);  // 20 frames, sweeping as it goes
  }
  Frames(40);
  EXPECT_EQ(h->log, (std::vector<std::string>{"woke@30", "woke@60"}));
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
  EXPECT_EQ(h->alive, 0);
}

#ifndef NDEBUG
TEST_F(TaskTest, ClearingTasksFromInsideTheTaskPassIsRefused) {
  struct Clearer : Behaviour {
    Task Run() {
      co_await NextFrame();
      world().context().tasks.Clear();
    }
  };
  auto* c = ctx.world.CreateObject("c")->AddComponent<Clearer>();
  c->StartTask("Run", c->Run());
  EXPECT_DEATH(Frames(1), "cleared while they are being resumed");
}
#endif

}  // namespace
}  // namespace rebound
