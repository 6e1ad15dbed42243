// Billboard and LV0_RQChanger on live objects.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/MeshRenderer.h"
#include "game/gameplay/Billboard.h"
#include "game/gameplay/LV0_RQChanger.h"
#include "support/PresentationFixture.h"

using game::Billboard;
using game::LV0_RQChanger;

namespace rebound::testing {
namespace {

// The vector must not be zero, since its length is the divisor.
Vec3 Normalized(Vec3 v) { return v / v.Length(); }

class DecorationsTest : public PresentationTest {
 protected:
  // Null until AddCamera runs; kept so that a test can switch the camera off later.
  GameObject* cam = nullptr;
  void AddCamera(Vec3 at) {
    cam = ctx.world.CreateObject("Main Camera");
    cam->SetLocalPosition(at);
    cam->AddComponent<Camera>();
  }
};

TEST_F(DecorationsTest, BillboardFacesTheCameraOrItsMirrorImage) {
  AddCamera({2, 5, -10});
  struct Case {
    Vec3 at;
    bool foward;
    Vec3 target;
  };
  // With foward false the target is the camera's position negated, that is, mirrored through the
  // world's origin: {2, 5, -10} becomes {-2, -5, 10}. From {3, 0, 0} that is the direction (-5,
  // -5, 10), while directly away from the camera would be (1, -5, 10). Only an object at the
  // origin has both the same, so the third case tells them apart.
  const Case cases[] = {
      {{3, 0, 0}, true, {2, 5, -10}},
      {{0, 0, 0}, false, {-2, -5, 10}},  // straight away from the camera
      {{3, 0, 0}, false, {-2, -5, 10}},  // the mirrored point, not directly away
  };
  for (const Case& c : cases) {
    GameObject* go = ctx.world.CreateObject("fx");
    go->SetLocalPosition(c.at);
    go->AddComponent<Billboard>()->foward = c.foward;
    Frames(1);
    const Mat3 r = go->rotation();
    const Vec3 forward = r * Vec3{0, 0, 1}, right = r * Vec3{1, 0, 0}, up = r * Vec3{0, 1, 0};
    const Vec3 want = Normalized(c.target - c.at);
    EXPECT_NEAR(forward.x, want.x, 1e-3);
    EXPECT_NEAR(forward.y, want.y, 1e-3);
    EXPECT_NEAR(forward.z, want.z, 1e-3);
    EXPECT_NEAR(right.y, 0, 1e-4);  // no roll
    // A level right axis alone would also fit an object turned upside down.
    EXPECT_GT(up.y, 0);
    ctx.world.Destroy(go);
  }
  // With its camera disabled there is no main camera, and the billboard must leave the rotation it
  // finds alone.
  const Vec3 before{10, 20, 0};
  GameObject* go = ctx.world.CreateObject("fx");
  go->SetLocalEulerAngles(before);
  go->AddComponent<Billboard>();
  cam->GetComponent<Camera>()->SetEnabled(false);
  Frames(1);
  EXPECT_NEAR(go->localEulerAngles().x, before.x, 1e-3);
  EXPECT_NEAR(go->localEulerAngles().y, before.y, 1e-3);
}

// The main camera is the first active, enabled camera marked main in the hierarchy's order,
// however the cameras came and went: attach order and hierarchy order differ here.
TEST_F(DecorationsTest, TheMainCameraIsTheFirstEnabledMainOneInHierarchyOrder) {
  EXPECT_EQ(Camera::main(ctx.world), nullptr);
  GameObject* first = ctx.world.CreateObject("first");
  GameObject* second = ctx.world.CreateObject("second");
  // This object carries two cameras, one not marked main and one that is, so the search has to
  // look past the first camera of an object.
  auto* side = second->AddComponent<Camera>();
  side->isMain = false;
  EXPECT_EQ(Camera::main(ctx.world), nullptr) << "a camera not marked main";
  auto* b = second->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(ctx.world), b);
  auto* a = first->AddComponent<Camera>();  // attached last, first in the hierarchy
  EXPECT_EQ(Camera::main(ctx.world), a);
  first->SetActive(false);
  EXPECT_EQ(Camera::main(ctx.world), b);
  first->SetActive(true);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::main(ctx.world), a);
  // What remains is b, which is disabled, and side, which is not marked main, so there is no main
  // camera until side gets the mark.
  ctx.world.Destroy(first);
  EXPECT_EQ(Camera::main(ctx.world), nullptr);
  side->isMain = true;
  EXPECT_EQ(Camera::main(ctx.world), side);
}

TEST_F(DecorationsTest, RenderQueueIsForcedOnTheOwnCopyForOneSecond) {
  Material shared;
  shared.renderQueue = 2000;
  GameObject* go = ctx.world.CreateObject("fx");
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetSharedMaterial(&shared);
  auto* rq = go->AddComponent<LV0_RQChanger>();
  rq->_meshRender = r;
  rq->_renderQueue = 3100;
  // The handle turns false once the component is destroyed, which makes it possible to ask about
  // the changer after its end; the raw pointer rq must not be used by then.
  const Ref<LV0_RQChanger> handle = rq;
  Frames(1);
  EXPECT_TRUE(r->hasOwnMaterial());
  EXPECT_EQ(r->material()->renderQueue, 3100);
  EXPECT_EQ(shared.renderQueue, 2000);
  r->material()->renderQueue = 2500;  // anything else changing it is overridden next frame
  Frames(1);
  EXPECT_EQ(r->material()->renderQueue, 3100);
  // Two frames and 0.9 s stay just short of one second; the further 0.15 s passes it. The two
  // checks thus close in on the moment of removal from both sides.
  engine.RunSeconds(0.9);
  EXPECT_TRUE(handle);
  engine.RunSeconds(0.15);
  EXPECT_FALSE(handle);
  // Only the component goes; the object it sat on lives on.
  EXPECT_TRUE(Ref<GameObject>(go));
  Frames(2);
  EXPECT_EQ(r->material()->renderQueue, 3100) << "nothing restores the queue once the changer is gone";
  r->material()->renderQueue = 2500;
  Frames(2);
  EXPECT_EQ(r->material()->renderQueue, 2500) << "and nothing forces it any more";
}

TEST_F(DecorationsTest, ChangerWithNothingToChangeStillRemovesItself) {
  GameObject* go = ctx.world.CreateObject("fx");
  // No renderer is assigned. The changer must cope with that without logging an error and still
  // keep to its one second.
  const Ref<LV0_RQChanger> handle = go->AddComponent<LV0_RQChanger>();
  engine.RunSeconds(1.1);
  EXPECT_FALSE(handle);
  EXPECT_EQ(ctx.log.ErrorCount(), 0u);
}

}  // namespace
}  // namespace rebound::testing
