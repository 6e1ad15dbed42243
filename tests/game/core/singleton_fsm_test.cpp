// The single-instance accessor and the state machine.
#include <string>
#include <vector>

#include "game/core/FSM.h"
#include "game/core/Singleton.h"
#include "support/Session.h"

namespace FSM = game::FSM;
namespace Singleton = game::Singleton;

// Global namespace on purpose: the created object is named after the full type name.
struct AlphaManager : Singleton::SB<AlphaManager> {
  int awakes = 0;
  // Starts as a value no object is given here, so an Awake that never ran can be told from one
  // that ran while the name was still empty.
  std::string nameAtAwake = "?";
  void Awake() override {
    ++awakes;
    nameAtAwake = gameObject()->name();
  }
};
// A second type beside AlphaManager, needed to show that the quitting flag of one type leaves the
// other's accessor working.
struct BetaManager : Singleton::SB<BetaManager> {};
namespace tools {
// Outside the game namespace, so the whole qualified name is kept, with a dot between the parts.
struct Gamma : Singleton::SB<Gamma> {};
}  // namespace tools
namespace game {
struct Delta : Singleton::SB<Delta> {};
namespace tools {
// Only the leading game part is dropped from the object's name; the inner namespace stays, which
// gives tools.Epsilon.
struct Epsilon : Singleton::SB<Epsilon> {};
}  // namespace tools
}  // namespace game

namespace {

using rebound::GameObject;
using rebound::Ref;

using SingletonTest = rebound::testing::EngineTest;

TEST_F(SingletonTest, FirstAccessCreatesASurvivingObjectNamedAfterTheType) {
  AlphaManager* a = AlphaManager::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->awakes, 1) << "its creation code ran during the attach";
  EXPECT_EQ(a->nameAtAwake, "") << "named after the attach";
  EXPECT_EQ(a->gameObject()->name(), "AlphaManager");
  EXPECT_TRUE(ctx.world.SurvivesSceneChange(a->gameObject()));
  // Clears the scene and lets a frame pass, so that the removal is finished before the same
  // pointer and a count of one object are expected.
  ctx.world.DestroySceneObjects();
  Frames(1);
  EXPECT_EQ(AlphaManager::Instance(), a);
  EXPECT_EQ(ctx.world.ObjectCount(), 1u);
  EXPECT_EQ(tools::Gamma::Instance()->gameObject()->name(), "tools.Gamma");
  // The game's own namespace is the root the game's managers live in: "GameManager", "DataManager".
  EXPECT_EQ(game::Delta::Instance()->gameObject()->name(), "Delta");
  EXPECT_EQ(game::tools::Epsilon::Instance()->gameObject()->name(), "tools.Epsilon");
}

TEST_F(SingletonTest, APlacedInstanceIsUsedAndNotMarkedToSurvive) {
  GameObject* placed = ctx.world.CreateObject("placed");
  // Added before the first access, so the accessor finds this component instead of creating one;
  // the object count stays at one and the object keeps its ordinary scene lifetime.
  auto* mine = placed->AddComponent<AlphaManager>();
  EXPECT_EQ(AlphaManager::Instance(), mine);
  EXPECT_EQ(ctx.world.ObjectCount(), 1u);
  EXPECT_FALSE(ctx.world.SurvivesSceneChange(placed));
}

TEST_F(SingletonTest, TwoPlacedGiveTheFirstAndCreateNothing) {
  auto* first = ctx.world.CreateObject("one")->AddComponent<BetaManager>();
  auto* second = ctx.world.CreateObject("two")->AddComponent<BetaManager>();
  EXPECT_EQ(BetaManager::Instance(), first);
  EXPECT_EQ(BetaManager::Instance(), first);
  EXPECT_EQ(ctx.world.ObjectCount(), 2u);
  // The accessor only picks one of the two: the duplicate is neither destroyed nor switched off.
  EXPECT_TRUE(second->gameObject()->activeInHierarchy());
}

TEST_F(SingletonTest, AnInactivePlacedInstanceIsNotFound) {
  GameObject* off = ctx.world.CreateObject("off");
  off->AddComponent<AlphaManager>();
  // The search passes over inactive objects, so the accessor creates a second instance although
  // one exists.
  off->SetActive(false);
  AlphaManager* created = AlphaManager::Instance();
  EXPECT_NE(created->gameObject(), off);
}

TEST_F(SingletonTest, AnyDestroyedInstanceOfATypeMakesItsAccessorEmptyForGood) {
  AlphaManager* a = AlphaManager::Instance();
  BetaManager* b = BetaManager::Instance();
  auto* stray = ctx.world.CreateObject("stray")->AddComponent<AlphaManager>();
  // Destroying an instance raises its type's flag at once, with no frame in between, and the
  // accessor checks that flag before it hands out the instance it holds.
  ctx.world.Destroy(stray->gameObject());  // not the held instance
  EXPECT_EQ(AlphaManager::Instance(), nullptr);
  EXPECT_TRUE(AlphaManager::applicationIsQuitting());
  EXPECT_TRUE(Ref<AlphaManager>(a)) << "the held instance still exists";
  // Taken while the held instance is alive. The count must then fall, which it could not be relied
  // on to do if the next access put a new object in place of the destroyed one.
  const size_t objects = ctx.world.ObjectCount();
  ctx.world.Destroy(a->gameObject());
  Frames(1);
  EXPECT_EQ(AlphaManager::Instance(), nullptr);
  EXPECT_LT(ctx.world.ObjectCount(), objects) << "nothing is created again";
  EXPECT_EQ(BetaManager::Instance(), b) << "the flag is per type";
}

TEST_F(SingletonTest, EachContextStartsClean) {
  { EXPECT_NE(AlphaManager::Instance(), nullptr); }
  ctx.world.Destroy(AlphaManager::Instance()->gameObject());
  // The destroy above has raised the flag, and a new Context is enough to make the accessor work
  // again: the flag does not carry over from one context to the next.
  rebound::Context fresh;
  EXPECT_NE(AlphaManager::Instance(), nullptr);
}

// ---- state machine ----

struct Owner {
  std::vector<std::string> log;
};

// Writes its name and the hook's name to the owner's log, so a test can compare the exact order of
// calls across states.
struct Named : FSM::FSMState<Owner> {
  std::string n;
  explicit Named(std::string name) : n(std::move(name)) {}
  void Enter(Owner* o) override { o->log.push_back(n + ".Enter"); }
  void Execute(Owner* o) override { o->log.push_back(n + ".Execute"); }
  void Exit(Owner* o) override { o->log.push_back(n + ".Exit"); }
};

TEST(FsmTest, ConfigureEntersWithoutExitAndLeavesNoPrevious) {
  Owner o;
  Named a("A");
  FSM::FiniteStateMachine<Owner> m;
  m.Update();  // no states: nothing happens
  m.Configure(&o, &a);
  EXPECT_EQ(o.log, (std::vector<std::string>{"A.Enter"}));
  EXPECT_EQ(m.PreviousState(), nullptr);
  m.RevertToPreviousState();
  EXPECT_EQ(o.log.size(), 1u) << "no previous state: revert does nothing";
  m.Update();
  EXPECT_EQ(o.log.back(), "A.Execute");
  EXPECT_EQ(m.GlobalState(), nullptr);
}

// The machine does not skip a change to the same state. The log holds the Enter from Configure,
// then the Exit and Enter of the change, and the state becomes its own predecessor.
TEST(FsmTest, ChangingToTheCurrentStateExitsAndEntersAgain) {
  Owner o;
  Named a("A");
  FSM::FiniteStateMachine<Owner> m;
  m.Configure(&o, &a);
  m.ChangeState(&a);
  EXPECT_EQ(o.log, (std::vector<std::string>{"A.Enter", "A.Exit", "A.Enter"}));
  EXPECT_EQ(m.CurrentState(), &a);
  EXPECT_EQ(m.PreviousState(), &a);
}

TEST(FsmTest, RevertSwapsBackAndForth) {
  Owner o;
  Named a("A"), b("B");
  FSM::FiniteStateMachine<Owner> m;
  m.Configure(&o, &a);
  m.ChangeState(&b);
  o.log.clear();
  // A revert is an ordinary change to the previous state, so it records the state it leaves. From
  // B with A before it, the machine goes to A with B before it, and the next revert returns to B.
  m.RevertToPreviousState();
  EXPECT_EQ(o.log, (std::vector<std::string>{"B.Exit", "A.Enter"}));
  EXPECT_EQ(m.PreviousState(), &b);
  m.RevertToPreviousState();
  EXPECT_EQ(m.CurrentState(), &b);
  // Leaving for no state still runs B's Exit; since the following Update adds nothing, B.Exit
  // remains the last entry.
  m.ChangeState(nullptr);
  EXPECT_EQ(m.CurrentState(), nullptr);
  m.Update();  // an empty current state is skipped
  EXPECT_EQ(o.log.back(), "B.Exit");
}

}  // namespace
