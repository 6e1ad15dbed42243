// Object pools: spawn and recycle rules.
#include "engine/core/Behaviour.h"
#include "engine/core/Pool.h"
#include "engine/core/Template.h"
#include "support/Session.h"

namespace rebound {
namespace {

// The count is static because the pool makes the copies itself, leaving a test no component to
// ask. It is shared by the whole suite, so the fixture sets it back to 0.
struct EnableCounter : Behaviour {
  static inline int enables = 0;
  void OnEnable() override { ++enables; }
};

class PoolTest : public testing::EngineTest {
 protected:
  PoolTest() {
    ctx.registry.Register<EnableCounter>("EnableCounter");
    tpl.path = "Test/Thing";
    tpl.root = ParseObjectDef(R"({"name":"Thing","components":[{"type":"EnableCounter"}]})", "test");
    EnableCounter::enables = 0;
  }
  Template tpl;
};

TEST_F(PoolTest, CopiesWaitInactiveAndEverySpawnRunsOnEnableAtThePlacement) {
  ctx.pools.CreatePool(&tpl, 3);
  EXPECT_EQ(ctx.pools.AvailableCount(&tpl), 3);
  // The copies exist by now but have not been active yet, so OnEnable has not run on any of them.
  EXPECT_EQ(EnableCounter::enables, 0);
  GameObject* parent = ctx.world.CreateObject("parent");
  GameObject* a = ctx.pools.Spawn(&tpl, parent, {1, 14, 0}, {0, 180, 0});
  EXPECT_EQ(a->name(), "Thing(Clone)");
  EXPECT_EQ(a->parent(), parent);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_NEAR(a->position().y, 14, 1e-5);
  // A half turn may read back as 180 or as -180, so only its size is compared.
  EXPECT_NEAR(std::abs(a->eulerAngles().y), 180, 1e-3);
  ctx.pools.Recycle(a);
  EXPECT_FALSE(a->activeSelf());
  GameObject* again = ctx.pools.Spawn(&tpl, parent, {0, 0, 0}, {});
  EXPECT_EQ(again, a) << "a recycled copy is handed out again";
  // One call for each of the two spawns, though both handed out the same object: recycling
  // deactivates it and the next spawn enables it again.
  EXPECT_EQ(EnableCounter::enables, 2);
}

TEST_F(PoolTest, RecyclingAForeignOrAlreadyRecycledObjectDestroysIt) {
  ctx.pools.CreatePool(&tpl, 1);
  // A Ref reads as false once its object is destroyed, so it can be tested after the call where a
  // plain pointer would dangle.
  Ref<GameObject> foreign = ctx.world.CreateObject("foreign");
  ctx.pools.Recycle(foreign.Get());
  EXPECT_FALSE(foreign) << "the pool did not hand it out";

  Ref<GameObject> copy = ctx.pools.Spawn(&tpl, nullptr, {}, {});
  ctx.pools.Recycle(copy.Get());
  EXPECT_TRUE(copy);
  // The first recycle took the copy off the list of those handed out, so this one treats it like a
  // foreign object.
  ctx.pools.Recycle(copy.Get());
  EXPECT_FALSE(copy) << "no longer counted as out";
}

TEST_F(PoolTest, SpawnSkipsDestroyedCopiesAndInstantiatesWhenEmpty) {
  ctx.pools.CreatePool(&tpl, 2);
  GameObject* a = ctx.pools.Spawn(&tpl, nullptr, {}, {});
  GameObject* b = ctx.pools.Spawn(&tpl, nullptr, {}, {});
  ctx.pools.Recycle(a);
  // Both copies were out and only this one came back, so the pool now holds nothing but a
  // destroyed entry and the next spawn has to make a new object.
  ctx.world.Destroy(a);  // destroyed while waiting in the pool
  GameObject* c = ctx.pools.Spawn(&tpl, nullptr, {}, {});
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_TRUE(c->activeInHierarchy());
  // The two still out are b and c.
  EXPECT_EQ(ctx.pools.SpawnedCount(&tpl), 2);
}

TEST_F(PoolTest, PooledCopiesSurviveASceneSwitch) {
  ctx.pools.CreatePool(&tpl, 2);
  ctx.world.DestroySceneObjects();
  EXPECT_EQ(ctx.pools.AvailableCount(&tpl), 2);
}

TEST_F(PoolTest, ACopyDestroyedInsteadOfRecycledIsNoLongerCountedAsSpawned) {
  GameObject* parent = ctx.world.CreateObject("parent");
  GameObject* a = ctx.pools.Spawn(&tpl, parent, {}, {});
  ctx.pools.Spawn(&tpl, parent, {}, {});
  ctx.pools.Spawn(&tpl, nullptr, {}, {});
  EXPECT_EQ(ctx.pools.SpawnedCount(&tpl), 3);
  ctx.world.Destroy(a);
  EXPECT_EQ(ctx.pools.SpawnedCount(&tpl), 2);
  ctx.world.Destroy(parent);  // takes the copy spawned under it along
  EXPECT_EQ(ctx.pools.SpawnedCount(&tpl), 1);
  // The frame must not count the same two destroyed copies a second time.
  Frames(1);
  EXPECT_EQ(ctx.pools.SpawnedCount(&tpl), 1);
}

}  // namespace
}  // namespace rebound
