// Scene objects, handles, lifecycle notices and the frame order.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "support/Session.h"
#include "support/TempFolder.h"

namespace rebound {
namespace {

using testing::EngineTest;

// Records every notice it gets into a shared journal.
struct Recorder : Behaviour {
  // Stays null until the caller sets it after AddComponent returns, so an attach to an active
  // object leaves no Awake or OnEnable entry from this recorder.
  std::vector<std::string>* journal = nullptr;
  std::string id;
  void Note(const char* what) {
    // The null check is needed because notices can arrive before the field is set; without it the
    // attach itself would write through a null pointer.
    if (journal) journal->push_back(id + ":" + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

// Awake happens during the attach, before the caller can set fields: journal through a global.
std::vector<std::string>* g_journal = nullptr;
// Has no null check, so g_journal must point at a live vector before this type is attached.
struct Early : Behaviour {
  void Awake() override { g_journal->push_back("Awake"); }
  void OnEnable() override { g_journal->push_back("OnEnable"); }
};

using WorldTest = EngineTest;

TEST_F(WorldTest, HandlesReadEmptyAtOnceAfterDestroyIncludingChildrenAndComponents) {
  GameObject* parent = ctx.world.CreateObject("parent");
  GameObject* child = ctx.world.CreateObject("child");
  child->SetParent(parent);
  // Handles are taken while the objects still live; the raw pointers are not used again once the
  // parent is destroyed.
  Ref<GameObject> parentRef = parent, childRef = child;
  Ref<Recorder> comp = child->AddComponent<Recorder>();
  ASSERT_TRUE(childRef && comp);

  // Destroying the parent takes the child and the child's component along, and all three handles
  // must read empty before any frame has run.
  ctx.world.Destroy(parent);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(comp);
  Frames(1);  // memory reclaimed; new objects reuse slots with a new generation
  // Four creations against two destroyed objects, so the freed slots are likely to be taken again;
  // a handle that compared only the slot index would then come back to life on a stranger.
  for (int i = 0; i < 4; ++i) ctx.world.CreateObject("new");
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(comp);
}

TEST_F(WorldTest, NoticesArriveInFrameOrder) {
  std::vector<std::string> j;
  g_journal = &j;
  GameObject* go = ctx.world.CreateObject("a");
  // The attach returns the new component, which is destroyed at once so that it adds nothing to
  // the later lists. Early overrides neither OnDisable nor OnDestroy, which is why the journal
  // holds just two entries.
  ctx.world.Destroy(go->AddComponent<Early>());
  EXPECT_EQ(j, (std::vector<std::string>{"Awake", "OnEnable"})) << "creation notices run during the attach";

  j.clear();
  auto* r = go->AddComponent<Recorder>();
  // Set after the attach, so the list below starts at Start, which waits for the next frame rather
  // than running during the attach.
  r->journal = &j;
  r->id = "r";
  // The first frame gives Start and then Update, the second gives Update alone: three entries.
  Frames(2);
  EXPECT_EQ(j, (std::vector<std::string>{"r:Start", "r:Update", "r:Update"}));

  j.clear();
  // Deactivating gives OnDisable, and the frame that follows adds no Update. Reactivating gives
  // OnEnable without a second Start. The enabled switch off and on gives another pair, and Destroy
  // ends with OnDisable and then OnDestroy, both inside the call: six entries.
  go->SetActive(false);
  Frames(1);
  go->SetActive(true);
  r->SetEnabled(false);
  r->SetEnabled(true);
  ctx.world.Destroy(go);
  EXPECT_EQ(j, (std::vector<std::string>{"r:OnDisable", "r:OnEnable", "r:OnDisable", "r:OnEnable",
                                         "r:OnDisable", "r:OnDestroy"}));
}

TEST_F(WorldTest, InactiveObjectWakesOnFirstActivationAndSpawnsDuringUpdateStartNextFrame) {
  std::vector<std::string> j;
  struct Spawner : Behaviour {
    // Has no initial value, so it must be set before the first frame runs Update.
    std::vector<std::string>* j;
    bool done = false;
    void Update() override {
      // Limits the spawner to one recorder over the two frames.
      if (done) return;
      done = true;
      auto* r = gameObject()->world().CreateObject("spawned")->AddComponent<Recorder>();
      r->journal = j;
      r->id = "s";
    }
  };
  GameObject* hidden = ctx.world.CreateObject("hidden");
  // Must come before the attach: on an active object Awake would run inside AddComponent, and
  // there would be no first activation left to test.
  hidden->SetActive(false);
  auto* h = hidden->AddComponent<Recorder>();
  h->journal = &j;
  h->id = "h";
  EXPECT_TRUE(j.empty()) << "nothing wakes on an inactive object";

  ctx.world.CreateObject("spawner")->AddComponent<Spawner>()->j = &j;
  // The spawner creates its recorder in the middle of this frame's updates. The newcomer has its
  // journal by the end of that Update, so the empty list shows that it gets neither Start nor
  // Update in the pass that created it.
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{}));  // the spawned recorder has no journal during its Awake
  Frames(1);
  EXPECT_EQ(j, (std::vector<std::string>{"s:Start", "s:Update"}));
  j.clear();
  // By now the journal has long been set, so h:Awake shows up here because the notice was held
  // back since the attach. Start is absent because no frame follows.
  hidden->SetActive(true);
  EXPECT_EQ(j, (std::vector<std::string>{"h:Awake", "h:OnEnable"}));
}

TEST_F(WorldTest, DestroyingDuringIterationIsSafe) {
  // Destroys another object and then its own while the world is still walking the behaviours, so
  // the walk has to cope with losing both the current entry and one ahead of it.
  struct Killer : Behaviour {
    Ref<GameObject> victim;
    void Update() override {
      if (victim) gameObject()->world().Destroy(victim.Get());
      gameObject()->world().Destroy(gameObject());
    }
  };
  struct Counter : Behaviour {
    // Points at the test's local counter and has no initial value; it is set before the first
    // frame.
    int* n;
    void Update() override { ++*n; }
  };
  int updates = 0;
  GameObject* a = ctx.world.CreateObject("a");
  GameObject* b = ctx.world.CreateObject("b");
  // The killer is attached before the counter and so updates first. That order is what makes zero
  // the right count: the other way round the counter would run once before its object went.
  auto* k = a->AddComponent<Killer>();
  k->victim = b;
  b->AddComponent<Counter>()->n = &updates;
  Frames(3);
  EXPECT_EQ(updates, 0) << "a behaviour destroyed earlier in the frame is not updated";
  EXPECT_EQ(ctx.world.ObjectCount(), 0u);
}

// Objects and components live side by side in per-type storage that is reused once reclaimed,
// and a component reaches its owner without its handle while both live: neither may show through.
TEST_F(WorldTest, AComponentLosesItsOwnerWithItAndReusedStorageNamesOnlyTheNewObject) {
  // Static because a member function of a local class can't use the test's automatic variables. It
  // also outlives the test, hence the reset before the objects are made.
  static Component* g_late = nullptr;
  struct Late : Component {};
  struct AddsOnDestroy : Component {
    // Attaches to an object that is already being destroyed, the one moment when a new component
    // could be left behind with a dead owner.
    void OnDestroy() override { g_late = gameObject()->AddComponent<Late>(); }
  };
  struct Watcher : Behaviour {
    Recorder* target = nullptr;  // raw: valid until the end of the frame it was destroyed in
    std::vector<GameObject*> owners, lateOwners;
    void Update() override {
      owners.push_back(target->gameObject());
      // Null until the destroyed object's OnDestroy has run, so the first frame adds nothing to
      // lateOwners.
      if (g_late) lateOwners.push_back(g_late->gameObject());
    }
  };
  struct Killer : Behaviour {
    Ref<GameObject> victim;
    void Update() override {
      // The handle is empty in the first frame, which leaves that frame as a baseline with the
      // owner still alive.
      if (victim) world().Destroy(victim.Get());
    }
  };
  g_late = nullptr;
  GameObject* a = ctx.world.CreateObject("a");
  auto* ra = a->AddComponent<Recorder>();
  a->AddComponent<AddsOnDestroy>();
  // Made before the watcher so that its update runs first; in the other order the watcher would
  // still see a live owner in the frame of the kill.
  auto* killer = ctx.world.CreateObject("killer")->AddComponent<Killer>();
  auto* watcher = ctx.world.CreateObject("watcher")->AddComponent<Watcher>();
  watcher->target = ra;
  const Ref<GameObject> oldObject = a;
  const Ref<Recorder> oldRecorder = ra;
  Frames(1);
  ASSERT_EQ(watcher->owners, (std::vector<GameObject*>{a}));

  killer->victim = a;
  // Drops the baseline entry so the list holds what the next frame saw and nothing else.
  watcher->owners.clear();
  // Destroy runs OnDestroy, which sets g_late, all inside the killer's update. The watcher then
  // reads the owner of both components, still valid memory until the frame ends, and must get null
  // from each.
  Frames(1);  // the killer's update comes first: the watcher sees the end in the same pass
  EXPECT_EQ(watcher->owners, (std::vector<GameObject*>{nullptr}))
      << "a destroyed component's owner reads empty in the frame it ends";
  EXPECT_EQ(watcher->lateOwners, (std::vector<GameObject*>{nullptr}))
      << "a component added while its owner ends goes with it";
  // The watcher holds a raw pointer to the destroyed recorder, so it has to be switched off before
  // the frames below, or its Update would read reclaimed storage.
  watcher->SetEnabled(false);  // what it watched is reclaimed now
  g_late = nullptr;
  std::vector<Ref<Recorder>> fresh;
  // One recorder was reclaimed and eight are made, so its storage is likely to be among those
  // handed out again.
  for (int i = 0; i < 8; ++i) {
    GameObject* go = ctx.world.CreateObject("new" + std::to_string(i));
    fresh.push_back(go->AddComponent<Recorder>());
  }
  EXPECT_FALSE(oldObject);
  EXPECT_FALSE(oldRecorder);
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(fresh[i]);
    // A stale owner kept in reused storage would give a wrong name here. The next check goes the
    // other way, from the object back to its own recorder.
    EXPECT_EQ(fresh[i]->gameObject()->name(), "new" + std::to_string(i));
    EXPECT_EQ(fresh[i]->gameObject()->GetComponent<Recorder>(), fresh[i].Get());
  }
  // Further frames show that the earlier destruction doesn't reach the components now living in
  // the reused storage.
  Frames(2);
  for (const Ref<Recorder>& r : fresh) EXPECT_TRUE(r);
}

TEST_F(WorldTest, FindByNameAndChildPath) {
  GameObject* ui = ctx.world.CreateObject("UI_Login");
  GameObject* login = ctx.world.CreateObject("Login");
  GameObject* label = ctx.world.CreateObject("label_log");
  login->SetParent(ui);
  label->SetParent(login);
  // The path is relative: it begins with a child's name and leaves out the object it is asked of.
  // The world's Find further down takes a bare name at any depth, or a path that begins with the
  // root's own name.
  EXPECT_EQ(ui->Find("Login/label_log"), label);
  EXPECT_EQ(ui->Find("Login/missing"), nullptr);
  EXPECT_EQ(ctx.world.Find("label_log"), label);
  EXPECT_EQ(ctx.world.Find("UI_Login/Login/label_log"), label);
  // Only the parent is switched off; the label counts as inactive because an object above it is.
  login->SetActive(false);
  EXPECT_EQ(ctx.world.Find("label_log"), nullptr) << "only active objects are found by name";
  EXPECT_EQ(ui->Find("Login/label_log"), label) << "a child path finds inactive children";
}

TEST_F(WorldTest, WorldTransformsComposeAndReparentingKeepsThePlacement) {
  GameObject* p = ctx.world.CreateObject("p");
  p->SetLocalPosition({1, 2, 3});
  p->SetLocalEulerAngles({0, 90, 0});
  p->SetLocalScale({2, 2, 2});
  GameObject* c = ctx.world.CreateObject("c");
  c->SetParent(p, false);
  c->SetLocalPosition({1, 0, 0});
  // Scale comes first, then rotation, then translation: (1,0,0) doubled is (2,0,0), turned by 90
  // degrees about y it is (0,0,-2), and with the parent's (1,2,3) added it is (1,2,1).
  const Vec3 w = c->position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  EXPECT_NEAR(w.z, 1, 1e-5);  // +x turned by 90 degrees about y points along -z

  // With true the object stays where it is in the world, so its local values have to take over
  // what the parent supplied: position (1,2,1), a turn of 90 degrees and a scale of 2.
  c->SetParent(nullptr, true);
  EXPECT_NEAR(c->localPosition().x, 1, 1e-5);
  EXPECT_NEAR(c->localPosition().z, 1, 1e-5);
  // Angles are in degrees and come back through a conversion, so they get a wider tolerance than
  // positions.
  EXPECT_NEAR(c->localEulerAngles().y, 90, 1e-3);
  EXPECT_NEAR(c->localScale().x, 2, 1e-5);

  // The reverse step: the parent's transform is divided out again, which brings back the local x
  // of 1 and a turn of zero.
  c->SetParent(p, true);
  EXPECT_NEAR(c->localPosition().x, 1, 1e-5);
  EXPECT_NEAR(c->localEulerAngles().y, 0, 1e-3);
}

TEST_F(WorldTest, SceneSwitchReplacesEverythingButSurvivors) {
  const testing::TempFolder assets("rebound-world");
  ctx.resources.AddRoot(assets.string());
  GameObject* keep = ctx.world.CreateObject("keep");
  GameObject* keptChild = ctx.world.CreateObject("keptChild");
  keptChild->SetParent(keep);
  ctx.world.DontDestroyOnLoad(keptChild);  // marks its root
  Ref<GameObject> gone = ctx.world.CreateObject("scene object");
  Ref<GameObject> keepRef = keep, childRef = keptChild;

  // The kept pair survives although the call to DontDestroyOnLoad named the child alone. The
  // unmarked object's handle is empty straight after the call, with no frame in between.
  ctx.world.DestroySceneObjects();
  EXPECT_TRUE(keepRef && childRef);
  EXPECT_FALSE(gone);
}

TEST_F(WorldTest, AHandleReadsEmptyInAnotherWorldAndOnceItsWorldHasEnded) {
  Ref<GameObject> kept = ctx.world.CreateObject("here");
  // Declared outside the block so that it outlives the world it will point into.
  Ref<GameObject> fromInner;
  {
    Context inner;  // same slot index, another world
    GameObject* there = inner.world.CreateObject("there");
    fromInner = there;
    // Equal indices are what give the checks below their force: if the slots differed, a lookup
    // that ignored the world could still fail for the wrong reason.
    EXPECT_EQ(kept.GetHandle().index, fromInner.GetHandle().index);
    EXPECT_EQ(kept->name(), "here") << "a handle resolves in its own world, whichever context is newest";
    EXPECT_EQ(fromInner->name(), "there");
    EXPECT_EQ(ctx.world.Resolve(kept.GetHandle()), kept.Get());
    EXPECT_EQ(inner.world.Resolve(kept.GetHandle()), nullptr) << "a world resolves its own handles only";
    EXPECT_EQ(ctx.world.Resolve(fromInner.GetHandle()), nullptr);
    inner.world.Destroy(there);
    EXPECT_EQ(inner.world.Resolve(fromInner.GetHandle()), nullptr) << "nor a stale one";
  }
  EXPECT_FALSE(fromInner) << "its world has ended";
  Context later;  // may reuse the ended world's registry slot
  later.world.CreateObject("later");
  EXPECT_FALSE(fromInner) << "a later world does not take over an ended world's handles";
  // The older world's handle is untouched by one context ending and another starting.
  EXPECT_TRUE(kept);
}

TEST(ContextOrderTest, EndingContextsOutOfOrderStopsTheProcess) {
  // The statement runs in a child process, so its abort doesn't end the test run. The outer
  // context is ended while the inner one still lives, and the text the process dies with must
  // match the given words.
  EXPECT_DEATH(
      {
        auto outer = std::make_unique<Context>();
        auto inner = std::make_unique<Context>();
        outer.reset();
      },
      "reverse order");
}

// A plain manager is made once per context, with the context it belongs to: asked of an older
// context while a newer one lives, it still gets the older one.
TEST(ContextPlainTest, APlainManagerIsMadeOnceWithItsOwnContext) {
  // Takes the context it is built for, while Bare below has no such constructor; Plain has to be
  // able to make both kinds.
  struct Owned {
    explicit Owned(Context& c) : ctx(&c) {}
    Context* ctx;
  };
  struct Bare {
    int made = 1;
  };
  Context outer;
  Owned& mine = outer.Plain<Owned>();
  EXPECT_EQ(mine.ctx, &outer);
  {
    Context inner;
    // The same address shows that the second request returned the existing object instead of
    // building another.
    EXPECT_EQ(&outer.Plain<Owned>(), &mine);
    EXPECT_EQ(inner.Plain<Owned>().ctx, &inner);
    EXPECT_EQ(inner.Plain<Bare>().made, 1);
    // After the reset the next request builds a new object, and this happens while the inner
    // context is the newest, so an implementation that used the current context would store the
    // wrong pointer. The old reference isn't read again.
    outer.ResetPlain<Owned>();
    EXPECT_EQ(outer.Plain<Owned>().ctx, &outer);
  }
}

#ifndef NDEBUG
TEST_F(WorldTest, ReclaimingWhileTheBehavioursAreWalkedIsRefused) {
  struct Reclaimer : Behaviour {
    // Reclaiming here would free storage that the walk calling this Update is still stepping
    // through.
    void Update() override { world().Reclaim(); }
  };
  ctx.world.CreateObject("r")->AddComponent<Reclaimer>();
  // The refusal is tested in debug builds alone, hence the NDEBUG guard around the whole test.
  EXPECT_DEATH(Frames(2), "while its behaviours are being walked");
}
#endif

TEST_F(WorldTest, EveryComponentHasTheBehavioursEnabledSwitchAndNotices) {
  struct Plain : Component {
    // The notices use it unchecked, so the factory below fills it in before the component is
    // handed over, ahead of the OnEnable that runs while the object is instantiated.
    std::vector<std::string>* seen = nullptr;
    void OnEnable() override { seen->push_back("enable"); }
    void OnDisable() override { seen->push_back("disable"); }
  };
  // Static so that the factory lambda can name it without a capture, and cleared first because it
  // keeps its contents if the test is repeated in one process.
  static std::vector<std::string> seen;
  seen.clear();
  ctx.registry.Register("Plain", [] {
    auto p = std::make_unique<Plain>();
    p->seen = &seen;
    return std::unique_ptr<Component>(std::move(p));
  });
  const ObjectDef def = ParseObjectDef(
      R"({"name":"p","components":[{"type":"Plain","enabled":false},{"type":"Plain"}]})", "test");
  GameObject* go = ctx.world.Instantiate(def);
  EXPECT_EQ(seen, (std::vector<std::string>{"enable"})) << "a component loaded disabled is not enabled";
  // The first entry is the component defined as disabled, since the list follows the order of the
  // definition.
  auto* first = dynamic_cast<Plain*>(go->components()[0].Get());
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->enabled());
  first->SetEnabled(true);
  EXPECT_TRUE(first->isActiveAndEnabled());
  // Deactivating the object leaves the component's own flag true; only the combined state turns
  // false. Both components get OnDisable here and OnEnable again on reactivation.
  go->SetActive(false);
  EXPECT_FALSE(first->isActiveAndEnabled());
  EXPECT_TRUE(first->enabled());
  go->SetActive(true);
  first->SetEnabled(false);
  first->SetEnabled(false);  // no second notice
  // One enable from loading, one from switching on the first component, two disables and two
  // enables from the object going off and on, and one disable from the first component at the end:
  // seven entries.
  EXPECT_EQ(seen, (std::vector<std::string>{"enable", "enable", "disable", "disable", "enable", "enable",
                                            "disable"}));
}

}  // namespace
}  // namespace rebound

namespace rebound {
namespace {

// An empty level between Behaviour and the leaf types, so that a lookup can ask for a type that is
// neither the exact one nor the engine's own base.
struct Base : Behaviour {};
struct Left : Base {};
struct Right : Base {};
struct Plain : Component {};

// Finding components by type answers from a table once a pair of types has been asked about:
// each answer must stay right for every type it is asked about afterwards, in any order.
TEST_F(WorldTest, ComponentsAreFoundByTheirOwnTypeAndEveryBase) {
  GameObject* a = ctx.world.CreateObject("a");
  auto* left = a->AddComponent<Left>();
  auto* plain = a->AddComponent<Plain>();
  GameObject* b = ctx.world.CreateObject("b");
  auto* right = b->AddComponent<Right>();
  for (int round = 0; round < 2; ++round) {  // the second round answers from the table
    EXPECT_EQ(a->GetComponent<Left>(), left);
    // Misses are asked for between hits, because a remembered "no" for one leaf must not spill
    // over to its sibling or to the base they share.
    EXPECT_EQ(a->GetComponent<Right>(), nullptr);
    EXPECT_EQ(a->GetComponent<Base>(), left);
    EXPECT_EQ(a->GetComponent<Behaviour>(), left);
    EXPECT_EQ(a->GetComponent<Plain>(), plain);
    EXPECT_EQ(b->GetComponent<Left>(), nullptr);
    EXPECT_EQ(b->GetComponent<Right>(), right);
    EXPECT_EQ(b->GetComponent<Base>(), right);
    EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
  }
  // Left comes first because it was attached first.
  EXPECT_EQ(ctx.world.FindObjectsOfType<Base>(), (std::vector<Base*>{left, right}));
  // The object lives on and the table has already answered yes for this pair of types, yet the
  // lookup must drop the destroyed component at once.
  ctx.world.Destroy(left);
  EXPECT_EQ(a->GetComponent<Base>(), nullptr);
  EXPECT_EQ(ctx.world.FindObjectsOfType<Base>(), (std::vector<Base*>{right}));
}

}  // namespace
}  // namespace rebound
