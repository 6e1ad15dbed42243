// The physics contract as the game relies on it: who gets contact notices and how often, solid
// pairs colliding, run-time switches, impulses, teleports, pooling and determinism.
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Components.h"
#include "engine/base/Time.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/platform/Settings.h"
#include "support/Session.h"

namespace rebound {
namespace {

// Every notice any object receives, as "receiver<other".
struct Notices {
  // Kept in the order of delivery, so a test can compare the whole list as well as count one pair.
  std::vector<std::string> lines;
  int Count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }
};

// Writes each trigger notice its object gets into a shared Notices and then runs an optional
// handler. The line is written first, so a handler that destroys the object still leaves its
// record. The Notices is not owned and has to live as long as notices can arrive.
class Recorder : public Component {
 public:
  explicit Recorder(Notices* n, std::function<void(Collider*)> then = {})
      : notices_(n), then_(std::move(then)) {}
  void OnTriggerEnter(Collider* other) override {
    notices_->lines.push_back(gameObject()->name() + "<" + other->gameObject()->name());
    // Calling an empty std::function throws std::bad_function_call, and most recorders have no
    // handler.
    if (then_) then_(other);
  }

 private:
  Notices* notices_;
  std::function<void(Collider*)> then_;
};

// Moves its object by a constant velocity every frame through the transform, as the game steers
// kinematic obstacles and items.
class Mover : public Behaviour {
 public:
  explicit Mover(Vec3 v) : v_(v) {}
  void Update() override {
    GameObject* go = gameObject();
    // Scales by the frame time of the current context: at 60 frames a second a velocity of -3
    // moves the object by -0.05 a frame.
    go->SetPosition(go->position() + v_ * Context::Current().time.deltaTime);
  }

 private:
  Vec3 v_;
};

enum class BodyKind { None, Kinematic, Dynamic };
enum class ShapeKind { Sphere, Box };

struct BodySetup {
  BodySetup(BodyKind b, ShapeKind sh, bool t = false, Vec3 p = {}, Vec3 m = {}, Vec3 sz = {1, 1, 1})
      : body(b), shape(sh), trigger(t), position(p), moveBy(m), size(sz) {}
  BodyKind body;
  ShapeKind shape;
  bool trigger;
  Vec3 position;
  Vec3 moveBy;  // per second, through the transform
  // Full edge lengths for a box. A sphere uses x alone, as its diameter, so the default gives a
  // radius of 0.5.
  Vec3 size;
};

// Sets up physics with a gravity of 10 downwards, which keeps the expected figures round. Tests
// that want no gravity replace ctx.physics before they make any bodies.
class PhysicsTest : public testing::EngineTest {
 protected:
  PhysicsTest() {
    RegisterEngineComponents(ctx.registry);
    ctx.physics = CreatePhysicsSystem(ctx.settings, {0, -10, 0});
  }

  // Builds one object from a setup: place, body, collider, an optional Mover and a Recorder. Every
  // object made here records, so a test can also show that nobody was told anything.
  GameObject* Make(const std::string& name, const BodySetup& s) {
    GameObject* go = ctx.world.CreateObject(name);
    go->SetPosition(s.position);
    // BodyKind::None adds no Rigidbody, and a collider without one is static.
    if (s.body != BodyKind::None) go->AddComponent<Rigidbody>()->SetKinematic(s.body == BodyKind::Kinematic);
    Collider* c = nullptr;
    if (s.shape == ShapeKind::Sphere) {
      auto* sc = go->AddComponent<SphereCollider>();
      sc->SetRadius(s.size.x * 0.5f);
      c = sc;
    } else {
      auto* bc = go->AddComponent<BoxCollider>();
      bc->SetSize(s.size);
      c = bc;
    }
    c->SetTrigger(s.trigger);
    // Added for moving setups only. A Mover with zero velocity would still write the transform
    // every frame, and a dynamic body has to be moved by the simulation.
    if (!(s.moveBy == Vec3::Zero())) go->AddComponent<Mover>(s.moveBy);
    go->AddComponent<Recorder>(&notices);
    return go;
  }

  // The top face lies at y = 0 (centre -0.5, half height 0.5), so a unit box or ball at rest has
  // its centre at 0.5.
  GameObject* Floor() {
    return Make("floor", {BodyKind::None, ShapeKind::Box, false, {0, -0.5f, 0}, {}, {20, 1, 20}});
  }

  Notices notices;
};

// -- who is told, and how often ---------------------------------------------------------------

struct PairCase {
  const char* name;
  BodySetup a, b;
  int expected;  // notices to each side over the run
};

// GoogleTest finds this overload by its name and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class ContactPairs : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

// A mover that starts at y = 4 and falls 3 units a second is at -5 after 180 frames, having passed
// right through the other shape. An expected count of 1 therefore also means that the many steps
// spent overlapping add no further notices.
TEST_P(ContactPairs, ReportOncePerContactToBothSidesOrNotAtAll) {
  const PairCase& c = GetParam();
  Make("a", c.a);
  Make("b", c.b);
  Frames(180);  // long enough for idle bodies to have fallen asleep if they could
  EXPECT_EQ(notices.Count("a<b"), c.expected) << c.name;
  EXPECT_EQ(notices.Count("b<a"), c.expected) << c.name;
  // The total rules out lines that neither count above would match, such as a notice from an
  // object to itself.
  EXPECT_EQ(notices.lines.size(), size_t(2 * c.expected)) << c.name;
}

constexpr Vec3 kDown{0, -3, 0};
const BodySetup kStaticBox{BodyKind::None, ShapeKind::Box, false, {0, 0, 0}, {}, {4, 1, 4}};
const BodySetup kStaticTriggerBox{BodyKind::None, ShapeKind::Box, true, {0, 0, 0}, {}, {4, 1, 4}};

// At least one side has to be a trigger and at least one has to have a body: solid pairs and a
// static trigger on a static solid expect 0. The static trigger that starts at y = 9 touches the
// idle box at y = 1, after 8 / 3 = 2.7 of the 3 seconds. In the last row the sphere reaches in to
// x = 2.5 while the box ends at 0.5.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ContactPairs,
    ::testing::Values(PairCase{"kinematic trigger falls onto static box",
                               {BodyKind::Kinematic, ShapeKind::Sphere, true, {0, 4, 0}, kDown},
                               kStaticBox,
                               1},
                      PairCase{"kinematic trigger vs kinematic solid",
                               {BodyKind::Kinematic, ShapeKind::Sphere, true, {0, 4, 0}, kDown},
                               {BodyKind::Kinematic, ShapeKind::Box, false},
                               1},
                      PairCase{"kinematic trigger vs kinematic trigger",
                               {BodyKind::Kinematic, ShapeKind::Sphere, true, {0, 4, 0}, kDown},
                               {BodyKind::Kinematic, ShapeKind::Sphere, true},
                               1},
                      PairCase{"dynamic trigger falls through static wall",
                               {BodyKind::Dynamic, ShapeKind::Sphere, true, {0, 3, 0}},
                               kStaticBox,
                               1},
                      PairCase{"dynamic solid falls into static trigger",
                               {BodyKind::Dynamic, ShapeKind::Sphere, false, {0, 3, 0}},
                               kStaticTriggerBox,
                               1},
                      PairCase{"moved static trigger reaches idle kinematic",
                               {BodyKind::None, ShapeKind::Sphere, true, {0, 9, 0}, kDown},
                               {BodyKind::Kinematic, ShapeKind::Box, false},
                               1},
                      PairCase{"static trigger overlapping static solid",
                               {BodyKind::None, ShapeKind::Sphere, true},
                               kStaticBox,
                               0},
                      PairCase{"dynamic solid lands on static solid",
                               {BodyKind::Dynamic, ShapeKind::Sphere, false, {0, 3, 0}},
                               kStaticBox,
                               0},
                      PairCase{"kinematic solid through static solid",
                               {BodyKind::Kinematic, ShapeKind::Sphere, false, {0, 4, 0}, kDown},
                               kStaticBox,
                               0},
                      PairCase{"trigger passing well clear",
                               {BodyKind::Kinematic, ShapeKind::Sphere, true, {3, 4, 0}, kDown},
                               {BodyKind::None, ShapeKind::Box, false},
                               0}),
    [](const auto& info) {
      // GoogleTest allows only letters, digits and underscores in a parameter's name, so spaces
      // become underscores. The cast is needed because isalnum is undefined for negative char
      // values.
      std::string n = info.param.name;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(PhysicsTest, TouchingAgainAfterSeparatingOrRejoiningReportsAgain) {
  Make("wall", kStaticBox);
  // The sphere's lowest point is at y = 0 and the wall's top at 0.5, so the two overlap from the
  // first step.
  GameObject* t = Make("t", {BodyKind::Kinematic, ShapeKind::Sphere, true, {0, 0.5f, 0}});
  Frames(5);
  EXPECT_EQ(notices.Count("t<wall"), 1);

  t->SetPosition({0, 5, 0});  // apart
  // Steps have to run while the two are apart, so that the contact ends and the next touch counts
  // as a new one.
  Frames(2);
  t->SetPosition({0, 0.5f, 0});  // together again
  Frames(2);
  EXPECT_EQ(notices.Count("t<wall"), 2);

  // Recycled and respawned in place within one frame, as the pools do.
  t->SetActive(false);
  // No step runs between the two calls, yet leaving and rejoining the world must end the old
  // contact and start another, hence the third notice.
  t->SetActive(true);
  Frames(2);
  EXPECT_EQ(notices.Count("t<wall"), 3);

  // Inactive objects are out of the world: no contact while away, one on rejoining elsewhere.
  Make("other", {BodyKind::None, ShapeKind::Box, false, {10, 0, 0}});
  t->SetActive(false);
  Frames(3);
  // Moved while inactive, so the first step after rejoining finds it at the new place. The count
  // for the old wall stays at 3.
  t->SetPosition({10, 0.5f, 0});
  t->SetActive(true);
  Frames(3);
  EXPECT_EQ(notices.Count("t<other"), 1);
  EXPECT_EQ(notices.Count("other<t"), 1);
  EXPECT_EQ(notices.Count("t<wall"), 3);
}

TEST_F(PhysicsTest, RebuildingABodyForAPropertyChangeIsNotANewContact) {
  Make("wall", kStaticTriggerBox);
  GameObject* o = Make("o", {BodyKind::Kinematic, ShapeKind::Sphere, true, {0, 0.5f, 0}});
  Frames(3);
  ASSERT_EQ(notices.Count("o<wall"), 1);
  // What an obstacle does on landing: dynamic and solid, still inside the trigger.
  o->GetComponent<Rigidbody>()->SetUseGravity(false);
  // Gravity was switched off first, so the body, now dynamic, hangs where it is and stays inside
  // the trigger.
  o->GetComponent<Rigidbody>()->SetKinematic(false);
  // The wall is still a trigger, so the pair could still give notices. A count of 2 below would
  // mean that the rebuilt body was taken for a new arrival.
  o->GetComponent<Collider>()->SetTrigger(false);
  Frames(3);
  EXPECT_EQ(notices.Count("o<wall"), 1);
}

TEST_F(PhysicsTest, IdleBodiesAreStillReachedByAMovedTrigger) {
  // Everything rests for seconds (long enough for Bullet to put it to sleep), then a sweeper,
  // static or kinematic and idle as long, jumps onto the pile in one move.
  for (BodyKind sweeperKind : {BodyKind::None, BodyKind::Kinematic}) {
    // The list belongs to the fixture and would otherwise carry the first round's lines into the
    // second.
    notices.lines.clear();
    std::vector<GameObject*> made{Floor()};
    // The boxes stand at x = -2.25, -0.75, 0.75 and 2.25. They are 1 wide, so gaps of 0.5 keep
    // them from touching.
    for (int i = 0; i < 4; ++i)
      made.push_back(Make("box" + std::to_string(i),
                          {BodyKind::Dynamic, ShapeKind::Box, false, {i * 1.5f - 2.25f, 0.5f, 0}}));
    // 10 wide, so one move covers all four boxes. Its underside is at y = 0.1, above the floor's
    // top at 0, so the floor gives no notice; at z = -5 it starts well away from the boxes.
    GameObject* sweeper =
        Make("sweeper", {sweeperKind, ShapeKind::Box, true, {0, 0.6f, -5}, {}, {10, 1, 0.5f}});
    made.push_back(sweeper);
    Frames(300);
    EXPECT_TRUE(notices.lines.empty());
    sweeper->SetPosition({0, 0.6f, 0});  // clear of the floor
    Frames(2);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(notices.Count("box" + std::to_string(i) + "<sweeper"), 1) << i;
    for (GameObject* go : made) ctx.world.Destroy(go);
    // Lets the removal take effect before the next round makes objects with the same names.
    Frames(1);
  }
}

TEST_F(PhysicsTest, CollidersScaleWithTheObject) {
  for (float scale : {1.0f, 3.0f}) {
    notices.lines.clear();
    GameObject* parent = ctx.world.CreateObject("parent");
    parent->SetLocalScale({scale, scale, scale});
    // The wall spans x = 1.1 to 1.3: out of reach for a radius of 0.5, well within it for 1.5.
    GameObject* wall = Make("wall", {BodyKind::None, ShapeKind::Box, false, {1.2f, 0, 0}, {}, {0.2f, 1, 1}});
    GameObject* ball = Make("ball", {BodyKind::Kinematic, ShapeKind::Sphere, true});
    // Passing false keeps the local transform, so the ball takes on the parent's scale; keeping
    // the world transform would cancel it out.
    ball->SetParent(parent, false);  // radius 0.5 reaches x = 1.5 only when scaled by 3
    Frames(2);
    EXPECT_EQ(notices.Count("ball<wall"), scale > 1 ? 1 : 0) << scale;
    // The ball is a child and goes with its parent, so just the wall needs a call of its own.
    ctx.world.Destroy(parent);
    ctx.world.Destroy(wall);
    Frames(1);
  }
}

TEST_F(PhysicsTest, OffsetAndCompoundCollidersReportTheColliderThatTouched) {
  // The sweeper's shape: a trigger box far off its object's origin, next to a sphere.
  GameObject* multi = ctx.world.CreateObject("multi");
  multi->AddComponent<Rigidbody>()->SetKinematic(true);
  auto* sphere = multi->AddComponent<SphereCollider>();
  sphere->SetCenter({-3, 0, 0});
  sphere->SetTrigger(true);
  auto* box = multi->AddComponent<BoxCollider>();
  box->SetCenter({0, 6.5f, 0});
  box->SetTrigger(true);
  std::vector<Collider*> seen;
  GameObject* target =
      Make("target", {BodyKind::None, ShapeKind::Box, false, {0, 6.5f, 0}, {}, {0.5f, 0.5f, 0.5f}});
  // A second recorder on the target, kept for its handler. Both colliders sit on one object, so
  // the names in notices cannot tell them apart and the pointers are collected instead.
  target->AddComponent<Recorder>(&notices, [&](Collider* other) { seen.push_back(other); });
  Frames(3);
  EXPECT_EQ(seen, (std::vector<Collider*>{box}));
  // The sphere's offset of -3 puts it at (0, 6.5, 0), exactly on the target, while the box moves
  // away to (3, 13, 0).
  multi->SetPosition({3, 6.5f, 0});  // now the sphere sits on the target instead
  Frames(3);
  EXPECT_EQ(seen, (std::vector<Collider*>{box, sphere}));
}

TEST_F(PhysicsTest, HandlersMayDestroyEitherSideOrBoth) {
  // One trigger touching three boxes in the same step; the first handler to run destroys the
  // trigger, so the remaining pairs are dropped.
  for (int i = 0; i < 3; ++i)
    Make("box" + std::to_string(i),
         {BodyKind::None, ShapeKind::Box, false, {i * 0.6f - 0.6f, 0, 0}, {}, {0.5f, 1, 1}});
  GameObject* bomb = ctx.world.CreateObject("bomb");
  bomb->AddComponent<Rigidbody>()->SetKinematic(true);
  bomb->AddComponent<SphereCollider>()->SetTrigger(true);
  bomb->AddComponent<Recorder>(&notices, [&](Collider* other) {
    ctx.world.Destroy(other->gameObject());
    ctx.world.Destroy(bomb);
  });
  bomb->AddComponent<Recorder>(&notices);  // after the destroying one: must not be called
  Frames(3);
  // Both sides of the first pair are told, the box before the bomb. "bomb<box0" appears once
  // although the bomb has two recorders, because the first one's handler destroys it. The pairs
  // with box1 and box2 leave no line at all.
  EXPECT_EQ(notices.lines, (std::vector<std::string>{"box0<bomb", "bomb<box0"}));
  EXPECT_EQ(ctx.world.Find("bomb"), nullptr);
  // The handler destroyed just the box it was given, so the other two are still there.
  int boxesLeft = 0;
  for (int i = 0; i < 3; ++i) boxesLeft += ctx.world.Find("box" + std::to_string(i)) != nullptr;
  EXPECT_EQ(boxesLeft, 2);
}

// -- physical behaviour ------------------------------------------------------------------------

TEST_F(PhysicsTest, DroppedBodiesRestOnTheFloorAndOnEachOther) {
  Floor();
  GameObject* ball = Make("ball", {BodyKind::Dynamic, ShapeKind::Sphere, false, {-3, 4, 0}});
  std::vector<GameObject*> stack;
  // The boxes start at y = 1, 2.5 and 4, each 0.5 above its support, so they have to land and
  // settle into a stack.
  for (int i = 0; i < 3; ++i)
    stack.push_back(
        Make("box" + std::to_string(i), {BodyKind::Dynamic, ShapeKind::Box, false, {3, 1.0f + i * 1.5f, 0}}));
  Frames(240);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
  EXPECT_NEAR(ball->GetComponent<Rigidbody>()->velocity().Length(), 0, 0.05f);
  // Unit boxes on a floor whose top is 0 come to rest with centres at 0.5, 1.5 and 2.5.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(stack[i]->position().y, 0.5f + i, 0.08f) << i;
  // Every shape here is solid, and solid pairs collide without notices.
  EXPECT_TRUE(notices.lines.empty());
}

TEST_F(PhysicsTest, KinematicSwitchAtRunTime) {
  for (bool gravity : {true, false}) {
    GameObject* go = Make("body", {BodyKind::Kinematic, ShapeKind::Sphere, false, {0, 10, 0}});
    auto* rb = go->GetComponent<Rigidbody>();
    rb->SetUseGravity(gravity);
    Frames(30);
    // Compared exactly: the simulation does not integrate a kinematic body, so there is not even
    // rounding to allow for.
    EXPECT_EQ(go->position().y, 10.0f) << "kinematic stays put";
    rb->SetKinematic(false);
    Frames(60);
    if (gravity) {
      // Semi-implicit Euler over 60 steps: g dt^2 n (n + 1) / 2 = 5.083.
      EXPECT_NEAR(go->position().y, 10 - 5.083f, 0.01f);
      // 60 steps that each add 10 / 60 bring the speed to 10 downwards.
      EXPECT_NEAR(rb->velocity().y, -10, 0.01f);
    } else {
      // With no gravity and no earlier velocity, the switch to dynamic must not itself push the
      // body, so this too is exact.
      EXPECT_EQ(go->position().y, 10.0f);
      EXPECT_EQ(rb->velocity(), Vec3::Zero());
    }
    // Freezing as at game over: stays where it is, velocity reads zero.
    rb->SetKinematic(true);
    const Vec3 frozen = go->position();
    Frames(30);
    EXPECT_EQ(go->position(), frozen);
    EXPECT_EQ(rb->velocity(), Vec3::Zero());
    ctx.world.Destroy(go);
    Frames(1);
  }
}

TEST_F(PhysicsTest, ImpulsesChangeVelocityAtOnceByForceOverMass) {
  // Without gravity, the calls below are the only source of velocity.
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, 0, 0});
  GameObject* go = Make("body", {BodyKind::Dynamic, ShapeKind::Sphere, false, {0, 0, 0}});
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetMass(2.5f);
  rb->angularDrag = 0;
  Frames(1);
  const Vec3 impulse{3.25f, 5.5f, 0};
  rb->SetVelocity(Vec3::Zero());
  rb->AddForce(impulse, ForceMode::Impulse);
  // Read before any frame has run: an impulse acts at once and is divided by the mass, here (3.25,
  // 5.5) / 2.5 = (1.3, 2.2).
  EXPECT_EQ(rb->velocity(), impulse / 2.5f);
  // VelocityChange ignores the mass, so y goes from 2.2 to -7.8 and not by a tenth over 2.5.
  rb->AddForce({0, -10, 0}, ForceMode::VelocityChange);
  const Vec3 v = impulse / 2.5f + Vec3{0, -10, 0};
  EXPECT_EQ(rb->velocity(), v);
  const Vec3 before = go->position();
  Frames(1);
  EXPECT_EQ(rb->velocity(), v) << "no gravity, no drag: the step keeps it";
  EXPECT_NEAR(go->position().x, before.x + v.x / 60, 1e-6);
  EXPECT_NEAR(go->position().y, before.y + v.y / 60, 1e-6);

  // A continuous force acts over one fixed step only.
  rb->SetVelocity(Vec3::Zero());
  rb->AddForce({150, 0, 0});
  Frames(2);
  // 150 / 2.5 for 1/60 s gives a speed of 1. Had the force stayed on for both frames, it would be
  // 2.
  EXPECT_NEAR(rb->velocity().x, 150 / 2.5f / 60, 1e-4);

  // Kinematic bodies ignore velocity and impulses.
  rb->SetKinematic(true);
  rb->AddForce(impulse, ForceMode::Impulse);
  rb->SetVelocity({1, 1, 1});
  EXPECT_EQ(rb->velocity(), Vec3::Zero());
}

TEST_F(PhysicsTest, ConstraintsHoldAgainstImpulses) {
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, 0, 0});
  GameObject* go = Make("body", {BodyKind::Dynamic, ShapeKind::Box, false});
  auto* rb = go->GetComponent<Rigidbody>();
  rb->freezePositionZ = true;
  rb->freezeRotation = true;
  rb->AddForce({1, 1, 1}, ForceMode::VelocityChange);
  rb->SetAngularVelocity({3, 3, 3});
  Frames(30);
  // Exactly zero, because a frozen axis takes no part in the motion at all. The free x axis got
  // the same push and must have travelled, which shows that the push did arrive.
  EXPECT_EQ(go->position().z, 0.0f);
  EXPECT_GT(go->position().x, 0.4f);
  EXPECT_EQ(go->eulerAngles(), Vec3::Zero());
}

// Each lock on its own: a push along or about every axis moves the body on the free ones only,
// whether the push is a velocity the game sets or another body striking it.
struct LockCase {
  const char* name;
  // Points to the member of Rigidbody to switch on, so that one test body serves all six locks.
  bool Rigidbody::*flag;
  int axis;
  bool rotation;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

// Picks a component by index, 0 for x and 1 for y; every other index gives z.
float Axis(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

class Locks : public PhysicsTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(Locks, ALockedAxisDoesNotMoveUnderAPush) {
  const LockCase& c = GetParam();
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, 0, 0});
  GameObject* go = Make("locked", {BodyKind::Dynamic, ShapeKind::Sphere, false});
  auto* rb = go->GetComponent<Rigidbody>();
  // Keeps the spin from fading, so that a free axis cannot drop to zero by itself and look locked.
  rb->angularDrag = 0;
  rb->*c.flag = true;
  // A heavy ball comes in along (1, 1, 1) and strikes it.
  GameObject* striker = Make("striker", {BodyKind::Dynamic, ShapeKind::Sphere, false, {-1.5f, -1.5f, -1.5f}});
  striker->GetComponent<Rigidbody>()->SetMass(10);
  striker->GetComponent<Rigidbody>()->SetVelocity({4, 4, 4});
  rb->SetAngularVelocity({3, 3, 3});
  Frames(40);
  ASSERT_EQ(notices.Count("locked<striker"), 0) << "solid pairs give no notices";
  for (int i = 0; i < 3; ++i) {
    const bool locked = i == c.axis;
    if (c.rotation) {
      // Comparing "is zero" with "is locked" checks both directions: the locked axis must be
      // exactly zero and the free ones must not be. A lock that froze every axis would fail here.
      EXPECT_EQ(Axis(rb->angularVelocity(), i) == 0, locked) << c.name << ": spin about axis " << i;
    } else {
      EXPECT_EQ(Axis(go->position(), i) == 0, locked) << c.name << ": position along axis " << i;
      EXPECT_EQ(Axis(rb->velocity(), i) == 0, locked) << c.name << ": velocity along axis " << i;
    }
  }
  // A velocity set by the game obeys the lock as well.
  rb->SetVelocity({1, 1, 1});
  rb->SetAngularVelocity({2, 2, 2});
  Frames(1);
  EXPECT_EQ(Axis(c.rotation ? rb->angularVelocity() : rb->velocity(), c.axis), 0.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Physics, Locks,
                         ::testing::Values(LockCase{"position x", &Rigidbody::freezePositionX, 0, false},
                                           LockCase{"position y", &Rigidbody::freezePositionY, 1, false},
                                           LockCase{"position z", &Rigidbody::freezePositionZ, 2, false},
                                           LockCase{"rotation x", &Rigidbody::freezeRotationX, 0, true},
                                           LockCase{"rotation y", &Rigidbody::freezeRotationY, 1, true},
                                           LockCase{"rotation z", &Rigidbody::freezeRotationZ, 2, true}));

// Materials combine by product, so the defaults (friction 0.5, bounce 0) act as before.
struct MaterialCase {
  const char* name;
  bool drop;  // a ball dropped on the floor; else a block sliding along it
  PhysicMaterial body, floor;
  float low, high;  // bounce: the height regained after landing; friction: the speed left after 1 s
};

void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

class Materials : public PhysicsTest, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(Materials, BounceReturnsTheBallAndFrictionStopsTheSlide) {
  const MaterialCase& c = GetParam();
  GameObject* floor = Floor();
  GameObject* go = c.drop ? Make("ball", {BodyKind::Dynamic, ShapeKind::Sphere, false, {0, 3, 0}})
                          : Make("block", {BodyKind::Dynamic, ShapeKind::Box, false, {0, 0.5f, 0}});
  auto* rb = go->GetComponent<Rigidbody>();
  // Stops the block from tipping and the ball from rolling, which leaves bounce and friction alone
  // to decide the result.
  rb->freezeRotation = true;
  Frames(1);  // built with the defaults; the materials below are edits that must take effect
  go->GetComponent<Collider>()->SetMaterial(c.body);
  floor->GetComponent<Collider>()->SetMaterial(c.floor);
  if (c.drop) {
    float lowest = 3, regained = 0;
    // Falling the 2.5 units to the floor takes about 0.71 s, 43 frames, and a full rebound takes
    // as long again, so 100 frames include the top of the first bounce.
    for (int f = 0; f < 100; ++f) {
      Frames(1);
      // Updated before the comparison below, so while the ball is still falling its height equals
      // the lowest one and nothing counts as regained.
      lowest = std::min(lowest, go->position().y);
      if (go->position().y > lowest) regained = std::max(regained, go->position().y - lowest);
    }
    // A ball at rest has its centre at 0.5. Without this check, one that never reached the floor
    // would pass the cases that expect no bounce.
    EXPECT_LT(lowest, 0.55f) << c.name << ": it landed";
    EXPECT_GE(regained, c.low) << c.name;
    EXPECT_LE(regained, c.high) << c.name;
  } else {
    // Lets the block settle under its new material before it is pushed.
    Frames(10);
    rb->SetVelocity({3, 0, 0});
    Frames(60);
    EXPECT_GE(rb->velocity().x, c.low) << c.name;
    EXPECT_LE(rb->velocity().x, c.high) << c.name;
  }
}

// Material values are friction, then bounce. Products decide: bounce 0 on 1 gives 0, and so does
// bounce 1 on the default floor. With friction 1 on 1 the block loses 10 units per second each
// second, so a speed of 3 is gone after 0.3 s. The default pair leaves 3 - 2.5 = 0.5, the middle
// of its range.
INSTANTIATE_TEST_SUITE_P(
    Physics, Materials,
    ::testing::Values(MaterialCase{"bounce 1 on 1", true, {0.5f, 1}, {0.5f, 1}, 2.0f, 3.0f},
                      MaterialCase{"bounce 0 on 1", true, {0.5f, 0}, {0.5f, 1}, 0.0f, 0.05f},
                      MaterialCase{"bounce 1 on the default floor", true, {0.5f, 1}, {}, 0.0f, 0.05f},
                      MaterialCase{"friction 0", false, {0, 0}, {0, 0}, 2.99f, 3.01f},
                      // 0.5 on 0.5 acts as 0.25: 2.5 units per second slower each second
                      MaterialCase{"friction default", false, {}, {}, 0.3f, 0.7f},
                      MaterialCase{"friction 1", false, {1, 0}, {1, 0}, 0.0f, 0.01f}));

TEST_F(PhysicsTest, ABodyThatMayNotSleepStaysAwakeAtRest) {
  Floor();
  GameObject* sleeper = Make("sleeper", {BodyKind::Dynamic, ShapeKind::Box, false, {-3, 0.5f, 0}});
  GameObject* waker = Make("waker", {BodyKind::Dynamic, ShapeKind::Box, false, {3, 0.5f, 0}});
  waker->GetComponent<Rigidbody>()->enableSleep = false;
  Frames(1);
  // Both boxes are awake just after they are made; the static floor is not counted.
  EXPECT_EQ(GetPhysicsStats(*ctx.physics).activeBodies, 2);
  Frames(300);
  EXPECT_EQ(GetPhysicsStats(*ctx.physics).activeBodies, 1) << "the one that may sleep does, at rest";
  sleeper->GetComponent<Rigidbody>()->enableSleep = false;
  // Sets the sleeping box moving again. The hop lasts about 0.2 s, after which it rests for the
  // remaining seconds, long enough to fall asleep were it not for the flag.
  sleeper->GetComponent<Rigidbody>()->SetVelocity({0, 1, 0});
  Frames(300);
  EXPECT_EQ(GetPhysicsStats(*ctx.physics).activeBodies, 2);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsItKeepingVelocity) {
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, 0, 0});
  GameObject* go = Make("body", {BodyKind::Dynamic, ShapeKind::Sphere, false});
  auto* rb = go->GetComponent<Rigidbody>();
  rb->SetVelocity({6, 0, 0});
  Frames(10);
  // 10 frames at 6 units a second cover 6 / 6 = 1 unit.
  EXPECT_NEAR(go->position().x, 1.0f, 1e-4);
  go->SetPosition({-5, 2, 0});
  Frames(1);
  // The step starts from the new place and adds 6 / 60 = 0.1. The move neither stops the body nor
  // gets overwritten by the simulated position. There is no velocity along y, so that coordinate
  // stays exact.
  EXPECT_NEAR(go->position().x, -5 + 0.1f, 1e-5);
  EXPECT_EQ(go->position().y, 2.0f);
  EXPECT_EQ(rb->velocity(), (Vec3{6, 0, 0}));
}

// -- content and bad input ---------------------------------------------------------------------

TEST_F(PhysicsTest, LoadsSettingsFromContentAndRejectsBadValuesClearly) {
  const ObjectDef def = ParseObjectDef(R"({"name":"Thing","components":[
      {"type":"Rigidbody","mass":2,"useGravity":false,"isKinematic":true,"drag":0.5,"angularDrag":0.25,
       "freezePositionZ":true,"freezeRotation":true,"freezePositionX":true,"freezeRotationY":true,
       "enableSleep":false},
      {"type":"SphereCollider","radius":0.35,"center":[0,1,0],"isTrigger":true,"friction":0.8,"bounce":0.25},
      {"type":"BoxCollider","size":[1,2,3]}]})",
                                       "test");
  GameObject* go = ctx.world.Instantiate(def);
  auto* rb = go->GetComponent<Rigidbody>();
  ASSERT_NE(rb, nullptr);
  EXPECT_EQ(rb->mass(), 2.0f);
  EXPECT_FALSE(rb->useGravity());
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_EQ(rb->drag, 0.5f);
  EXPECT_EQ(rb->angularDrag, 0.25f);
  EXPECT_TRUE(rb->freezePositionZ && rb->freezeRotation);
  EXPECT_TRUE(rb->freezePositionX && !rb->freezePositionY && rb->freezeRotationY && !rb->enableSleep);
  // X and Z are frozen and Y is free, so the factor is 1 on y alone. freezeRotation covers all
  // three axes, which makes the angular factor zero although rotation Y is the only one also named
  // by itself.
  EXPECT_EQ(rb->linearFactor(), (Vec3{0, 1, 0}));
  EXPECT_EQ(rb->angularFactor(), Vec3::Zero());
  auto* sphere = go->GetComponent<SphereCollider>();
  EXPECT_EQ(sphere->radius(), 0.35f);
  EXPECT_EQ(sphere->center(), (Vec3{0, 1, 0}));
  EXPECT_TRUE(sphere->isTrigger());
  EXPECT_EQ(sphere->material(), (PhysicMaterial{0.8f, 0.25f}));
  EXPECT_EQ(go->GetComponent<BoxCollider>()->material(), PhysicMaterial{}) << "the default material";
  EXPECT_EQ(go->GetComponent<BoxCollider>()->size(), (Vec3{1, 2, 3}));
  EXPECT_EQ(sphere->attachedRigidbody(), rb);
  Frames(2);  // a compound of two shapes with an offset builds and steps

  struct Bad {
    const char* json;
    const char* message;
  };
  // Each bad component is wrapped in an object below. The message has to name the field, and for a
  // vector the component as well: a size of [1,0,1] is reported as size.y.
  for (const Bad& bad : {Bad{R"({"type":"Rigidbody","mass":-1})", "mass must be positive"},
                         Bad{R"({"type":"Rigidbody","drag":-2})", "drag must be non-negative"},
                         Bad{R"({"type":"SphereCollider","radius":0})", "radius must be positive"},
                         Bad{R"({"type":"BoxCollider","size":[1,0,1]})", "size.y must be positive"},
                         Bad{R"({"type":"SphereCollider","friction":-0.5})", "friction must be non-negative"},
                         Bad{R"({"type":"BoxCollider","bounce":1.5})", "bounce must be within [0, 1]"}}) {
    // Cleared for every case, so that LogHas cannot match a message left by an earlier one.
    ctx.log.ClearCaptured();
    const size_t errors = ctx.log.ErrorCount();
    ctx.world.Instantiate(
        ParseObjectDef(std::string(R"({"name":"Bad","components":[)") + bad.json + "]}", "test"));
    // Compared with the count taken before, since a bad value in content costs one logged error
    // and no exception.
    EXPECT_EQ(ctx.log.ErrorCount(), errors + 1) << bad.json;
    EXPECT_TRUE(LogHas(bad.message)) << bad.json;
  }
  // From code, a bad mass throws instead of being logged, and the old mass is kept.
  EXPECT_THROW(rb->SetMass(0), std::invalid_argument);
  EXPECT_EQ(rb->mass(), 2.0f);

  // A size broken through the public field is reported and leaves that object out.
  ctx.log.ClearCaptured();
  sphere->SetRadius(-1);
  // SetRadius accepted the value without throwing; the error appears once a frame runs.
  Frames(1);
  EXPECT_GE(ctx.log.ErrorCount(), 1u);
}

// The physics settings reach the engine, the shipped ones and overrides alike.
TEST(PhysicsConfigTest, TheShippedSettingsAndOverridesReachTheEngine) {
  Settings settings;
  testing::LoadShippedSettings(settings);
  const PhysicsConfig shipped = PhysicsConfigFrom(settings);
  // Compared with the settings themselves and not with literals, so the shipped values can be
  // tuned without touching this test. Gravity is a single number and goes on the y axis.
  EXPECT_EQ(shipped.gravity, (Vec3{0, settings.GetFloat("physics.gravity"), 0}));
  EXPECT_EQ(shipped.solverIterations, settings.GetInt("physics.solverIterations"));
  EXPECT_EQ(shipped.manifoldPool, settings.GetInt("physics.manifoldPool"));
  EXPECT_EQ(shipped.algorithmPool, settings.GetInt("physics.algorithmPool"));
  // Covers a number, a named choice and two switches.
  for (const char* set : {"physics.solverIterations=7", "physics.broadphase=sweep",
                          "physics.sphereBoxPath=false", "physics.splitImpulse=false"})
    settings.ApplyAssignment(set);
  const PhysicsConfig changed = PhysicsConfigFrom(settings);
  EXPECT_EQ(changed.solverIterations, 7);
  EXPECT_EQ(changed.broadphase, PhysicsConfig::Broadphase::Sweep);
  EXPECT_FALSE(changed.sphereBoxPath || changed.splitImpulse);
  // A bad value is refused at the assignment, before any PhysicsConfig is built from it.
  EXPECT_THROW(settings.ApplyAssignment("physics.broadphase=octree"), std::runtime_error);
  EXPECT_THROW(settings.ApplyAssignment("physics.solverIterations=0"), std::runtime_error);
}

// -- determinism -------------------------------------------------------------------------------

std::vector<Vec3> RunPile() {
  // A new session for every call, so no world, clock or physics state passes from one run to the
  // next.
  testing::Session session;
  Context& ctx = session.ctx;
  RegisterEngineComponents(ctx.registry);
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, -9.81f, 0});
  // A walled bin like the playfield's bottom: floor and two side walls.
  for (const auto& [pos, size] :
       {std::pair{Vec3{0, -0.5f, 0}, Vec3{8, 1, 2}}, std::pair{Vec3{-3.5f, 10, 0}, Vec3{1, 22, 2}},
        std::pair{Vec3{3.5f, 10, 0}, Vec3{1, 22, 2}}}) {
    GameObject* wall = ctx.world.CreateObject("wall");
    wall->SetPosition(pos);
    // The side walls are centred at x = -3.5 and 3.5 and are 1 wide, so their inner faces are at
    // -3 and 3, and the floor's top is at 0.
    wall->AddComponent<BoxCollider>()->SetSize(size);
  }
  std::vector<GameObject*> bodies;
  for (int i = 0; i < 40; ++i) {
    GameObject* go = ctx.world.CreateObject("o");
    // Seven columns 0.9 apart. The extra 0.01 per body keeps later ones from landing dead centre
    // on earlier ones, and each starts 0.7 above the last, so they drop in one after another.
    go->SetPosition({float(i % 7) * 0.9f - 2.7f + 0.01f * i, 2.0f + i * 0.7f, 0});
    go->SetLocalEulerAngles({0, 0, float(i * 13)});
    go->AddComponent<Rigidbody>()->freezePositionZ = true;
    // Odd bodies are spheres and even ones boxes, so the pile has contacts between equal and
    // between mixed shapes.
    if (i % 2)
      go->AddComponent<SphereCollider>()->SetRadius(0.35f);
    else
      go->AddComponent<BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    bodies.push_back(go);
  }
  session.Frames(240);
  std::vector<Vec3> out;
  for (GameObject* go : bodies) {
    // Two entries per body, position and then angles; the reader below relies on this order.
    out.push_back(go->position());
    out.push_back(go->eulerAngles());
  }
  return out;
}

TEST(PhysicsDeterminism, IdenticalRunsGiveBitIdenticalPoses) {
  const std::vector<Vec3> first = RunPile();
  const std::vector<Vec3> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  // Compares bytes, which is stricter than ==: 0 and -0 would count as different.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
  // Steps over the angles, so i / 2 is the number of the body.
  for (size_t i = 0; i < first.size(); i += 2) {
    // A box's centre cannot rest lower than half its edge, 0.3, so 0.25 leaves some room for
    // penetration.
    EXPECT_GT(first[i].y, 0.25f) << "the pile rests on the floor: " << i / 2;
    EXPECT_LT(std::abs(first[i].x), 3.0f) << "and stays between the walls: " << i / 2;
  }
}

// -- simulated time ---------------------------------------------------------------------------

// How far a body dropped at rest falls in `seconds` of game time at `fps`, and how far a
// transform-moved object travels meanwhile, the way obstacles fall.
std::pair<float, float> FallAndGlide(float fps, float seconds) {
  testing::Session session(std::make_unique<FixedClock>(fps));
  Context& ctx = session.ctx;
  RegisterEngineComponents(ctx.registry);
  ctx.physics = CreatePhysicsSystem(ctx.settings, {0, -10, 0});
  GameObject* body = ctx.world.CreateObject("body");
  body->SetPosition({0, 100, 0});
  body->AddComponent<Rigidbody>();
  body->AddComponent<SphereCollider>();
  GameObject* glider = ctx.world.CreateObject("glider");
  glider->SetPosition({5, 100, 0});
  glider->AddComponent<Mover>(Vec3{0, -4, 0});
  // Rounded and not cut off, because a rate such as 1 / kMaxFrameTime may be inexact and the
  // product could come out just below a whole number, which would lose a frame.
  session.Frames(static_cast<int>(std::lround(seconds * fps)));
  // Both objects start at y = 100, so these are the distances covered.
  return {100 - body->position().y, 100 - glider->position().y};
}

class SlowFrames : public ::testing::TestWithParam<float> {};

TEST_P(SlowFrames, ABodyFallsAsFarPerGameSecondAsAt60Fps) {
  const float fps = GetParam();
  const auto [fall60, glide60] = FallAndGlide(60, 2);
  const auto [fall, glide] = FallAndGlide(fps, 2);
  // 4 units a second for 2 seconds. The 60 fps run is checked by itself first, since it is what
  // the slower one is measured against.
  ASSERT_NEAR(glide60, 8, 1e-3);
  EXPECT_NEAR(glide, glide60, 1e-3) << "transform-moved objects follow the frame time";
  // Matching this closely takes steps of equal length whatever the frame rate. With one step per
  // frame, the sum g dt^2 n (n + 1) / 2 gives 20.17 after 2 s at 60 fps but 20.33 at 30 fps, far
  // outside the tolerance.
  EXPECT_NEAR(fall, fall60, 1e-3) << "physics simulates every second of a " << fps << " fps run";
}

// Down to the longest frame the window clock hands out.
INSTANTIATE_TEST_SUITE_P(Physics, SlowFrames, ::testing::Values(30.0f, 20.0f, 1.0f / kMaxFrameTime));

}  // namespace
}  // namespace rebound
