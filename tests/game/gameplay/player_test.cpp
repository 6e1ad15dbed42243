// The character: taps, walls, obstacles and items, driven through the real game.
#include "engine/physics/Physics.h"
#include "game/gameplay/ObjectComponent.h"
#include "support/GameFixture.h"

using game::GameManager;
using game::ObjectComponent;

namespace {

using game::testing::GameTest;
using rebound::Vec3;

class PlayerTest : public GameTest {
 protected:
  // A collider far from the field, to hand to the character as "the other" of a contact.
  rebound::Collider* Other(const std::string& tag, const std::string& name = "other") {
    // The contact is handed over by calling OnTriggerEnter directly. The collider stands at {100,
    // 100, 0} so that physics does not report a second, real contact with it.
    rebound::GameObject* go = ctx.world.CreateObject(name);
    go->SetTag(tag);
    go->SetPosition({100, 100, 0});
    return go->AddComponent<rebound::BoxCollider>();
  }
  // Needs a started run, since the character exists only from then on.
  rebound::Rigidbody* body() { return pc()->_rigidbody.Get(); }
};

void ExpectVec(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4);
  EXPECT_NEAR(got.y, want.y, 1e-4);
  EXPECT_NEAR(got.z, want.z, 1e-4);
}

TEST_F(PlayerTest, ARunCreatesAFallingCharacterThatIgnoresTapsForTheFirstFifthOfASecond) {
  StartRun();
  ASSERT_NE(pc(), nullptr);
  EXPECT_EQ(gm()._objectPlayer->name(), "Kavun(Clone)");
  EXPECT_FALSE(body()->isKinematic());
  EXPECT_LT(gm()._objectPlayer->position().y, 7.0f) << "gravity acts";
  Tap();  // frame 2 of the run: still inside the first 0.2 s
  EXPECT_EQ(Count("tap"), 0);
  // Twelve more frames carry the run past the first 0.2 s, so the next tap is accepted.
  Frames(12);
  Tap();
  EXPECT_EQ(Count("tap"), 1);
  ExpectVec(body()->velocity(), {-3.25f, 5.5f, 0});  // the first tap goes up and to the left
  Tap();                                             // within 0.2 s of the accepted tap: dropped, not kept
  // Long enough for the delay to run out: a tap that had been kept for later would raise the count
  // to 2 here.
  Frames(15);
  EXPECT_EQ(Count("tap"), 1);
}

TEST_F(PlayerTest, AHeldFingerJumpsOnce) {
  StartRun();
  Frames(15);
  // Reports the finger as down on every frame. Forty frames outlast the 0.2 s delay between taps,
  // so a count of 1 shows that the press itself is what counts, not merely that the delay held
  // back the rest.
  struct Hold : rebound::InputSource {
    void Feed(rebound::Input& in, const rebound::Time&) override { in.SetFinger(true, {360, 1100}); }
  } hold;
  engine.SetInputSource(&hold);
  Frames(40);
  // The engine was given a pointer to a local, so it has to be cleared before hold goes out of
  // scope.
  engine.SetInputSource(nullptr);
  EXPECT_EQ(Count("tap"), 1);
}

TEST_F(PlayerTest, SideWallsTurnAndScoreAndTheNextTapFollowsTheNewDirection) {
  StartRun();
  const int before = gm()._currentScore;
  pc()->OnTriggerEnter(Other("LeftWall"));
  EXPECT_TRUE(pc()->_isRight);
  ExpectVec(body()->velocity(), {3.25f, 5.5f, 0});
  EXPECT_EQ(gm()._currentScore, before + 1);
  // Ends the wait between taps at once, so the next Tap is accepted without running frames first.
  pc()->_inputDelay = 0;
  Tap();
  ExpectVec(body()->velocity(), {3.25f, 5.5f, 0});
  pc()->OnTriggerEnter(Other("RightWall"));
  EXPECT_FALSE(pc()->_isRight);
  ExpectVec(body()->velocity(), {-3.25f, 5.5f, 0});
  EXPECT_EQ(gm()._currentScore, before + 2);
}

TEST_F(PlayerTest, TopAndBottomWallsKeepTheSidewaysSpeedAndPush) {
  StartRun();
  struct Case {
    const char* tag;
    Vec3 before;
    Vec3 after;
  };
  // The vertical speed is replaced, -10 at the top and 12 at the bottom, and x is kept, even an x
  // of 0 while falling. Only the body wholly at rest gets a sideways push, x = -2.5.
  for (const Case& c :
       {Case{"TopWall", {1.5f, 4, 0}, {1.5f, -10, 0}}, Case{"BottomWall", {1.5f, -4, 0}, {1.5f, 12, 0}},
        Case{"BottomWall", {0, -4, 0}, {0, 12, 0}}, Case{"BottomWall", {0, 0, 0}, {-2.5f, 12, 0}}}) {
    body()->SetVelocity(c.before);
    const int score = gm()._currentScore;
    pc()->OnTriggerEnter(Other(c.tag));
    ExpectVec(body()->velocity(), c.after);
    EXPECT_EQ(gm()._currentScore, score + 1) << c.tag;
  }
}

TEST_F(PlayerTest, RealWallContactsScoreOncePerTouch) {
  StartRun();
  gm().StopTask("ObjectGenerator");  // no obstacles: only the walls
  Seconds(6);
  const int bottomContacts =
      static_cast<int>(rebound::testing::LinesWith(trace.str(), "\"tag\":\"BottomWall\"").size());
  EXPECT_GE(bottomContacts, 2) << "the character bounces on the floor";
  // The equality also demands that no other wall scored during the six seconds.
  EXPECT_EQ(gm()._currentScore, bottomContacts);
}

TEST_F(PlayerTest, AShieldTakesOneHitAndAPowerAttackMakesObstaclesHarmless) {
  StartRun();
  // The tag says that it is an item and the object's name says which one: Item_03 gives the shield
  // and Item_00 the power attack. The name must still be recognised with "(Clone)" added twice, as
  // below.
  pc()->OnTriggerEnter(Other("Item", "Item_03(Clone)"));
  EXPECT_TRUE(pc()->_onShield);
  EXPECT_TRUE(pc()->_shieldEffect->activeSelf());

  // Takes a real obstacle from the pool, because the shield hands it back there, and puts it away
  // from the field so that it touches nothing by itself.
  auto obstacle = [&] {
    rebound::GameObject* o =
        ctx.pools.Spawn(gm()._resourceEnemyObject, gm().Root_Enemy.Get(), {100, 50, 0}, {});
    return o->GetComponent<rebound::SphereCollider>();
  };
  const int score = gm()._currentScore;
  rebound::Collider* first = obstacle();
  rebound::Ref<rebound::GameObject> firstObj = first->gameObject();
  pc()->OnTriggerEnter(first);
  EXPECT_FALSE(pc()->_onShield);
  EXPECT_FALSE(pc()->_shieldEffect->activeSelf());
  EXPECT_FALSE(firstObj->activeSelf()) << "the obstacle went back to its pool";
  EXPECT_EQ(gm()._currentScore, score + 1);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay);

  pc()->OnTriggerEnter(Other("Item", "Item_00(Clone)(Clone)"));
  EXPECT_TRUE(pc()->_onPowerAttack);
  rebound::Collider* second = obstacle();
  pc()->OnTriggerEnter(second);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::GamePlay) << "harmless during the attack";
  EXPECT_TRUE(second->gameObject()->activeSelf()) << "the character itself does not destroy it";
  // 0.6 s outlasts the attack. The same obstacle, harmless a moment ago, now ends the run, as the
  // shield was used up earlier.
  Seconds(0.6);
  EXPECT_FALSE(pc()->_onPowerAttack);
  pc()->OnTriggerEnter(second);
  EXPECT_EQ(gm().CurrentModeState, GameManager::ModeStates::GameOver);
}

TEST_F(PlayerTest, TheClampHoldsInEveryMode) {
  StartRun();
  gm()._objectPlayer->SetPosition({9, 20, 3});
  Frames(1);
  const Vec3 p = gm()._objectPlayer->position();
  // Upper limits only, because the character is still moving and may already be below them after
  // the frame; z is held at exactly 0.
  EXPECT_LE(p.x, 3.5f);
  EXPECT_LE(p.y, 13.2f);
  EXPECT_FLOAT_EQ(p.z, 0);
  gm().GameOver();
  const Vec3 frozen = gm()._objectPlayer->position();
  Tap();
  Frames(30);
  ExpectVec(gm()._objectPlayer->position(), frozen);
  gm()._objectPlayer->SetPosition({-9, -5, 1});
  Frames(1);
  // Nothing moves the character after the game is over, so the clamped position can be checked
  // exactly: -9 becomes -3.5, -5 becomes -0.2 and z returns to 0.
  ExpectVec(gm()._objectPlayer->position(), {-3.5f, -0.2f, 0});
}

}  // namespace
