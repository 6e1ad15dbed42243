// The toolkit's placement, hit test, click routing and grid layout.
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include "ui/PresentationFixture.h"

namespace rebound::testing {
namespace {

class WidgetsTest : public PresentationTest {
 protected:
  // A control of `w` x `h` canvas pixels centred at (cx, cy) from the canvas centre, y up.
  GameObject* Control(const std::string& name, float cx, float cy, float w, float h,
                      GameObject* parent = nullptr) {
    GameObject* go = ctx.world.CreateObject(name);
    if (parent) go->SetParent(parent, false);
    go->AddComponent<RectTransform>()->sizeDelta = {w, h};
    go->SetLocalPosition({cx, cy, 0});
    go->AddComponent<TouchArea>();
    ClickListener::Get(go)->onClick = [this](GameObject* g) { clicked.push_back(g->name()); };
    return go;
  }
  std::vector<std::string> clicked;
};

TEST_F(WidgetsTest, AnchoredRectanglesLandWhereTheLayoutSays) {
  GameObject* root = ctx.world.CreateObject("root");
  GameObject* top = ctx.world.CreateObject("top");
  top->SetParent(root, false);
  auto* rt = top->AddComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  rt->sizeDelta = {200, 100};
  top->SetLocalPosition({0, -20, 0});
  const UiRect r = RectOf(top);
  EXPECT_FLOAT_EQ(r.x, 260);
  EXPECT_FLOAT_EQ(r.y, 20);
  EXPECT_FLOAT_EQ(r.w, 200);
  EXPECT_FLOAT_EQ(r.h, 100);

  GameObject* stretched = ctx.world.CreateObject("full");
  stretched->SetParent(top, false);
  auto* full = stretched->AddComponent<RectTransform>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {-20, -20};
  const UiRect f = RectOf(stretched);
  EXPECT_FLOAT_EQ(f.x, 270);
  EXPECT_FLOAT_EQ(f.y, 30);
  EXPECT_FLOAT_EQ(f.w, 180);
  EXPECT_FLOAT_EQ(f.h, 80);
}

TEST_F(WidgetsTest, TapHitsTheTopmostActiveControl) {
  GameObject* under = Control("under", 0, 0, 300, 300);
  GameObject* over = Control("over", 0, 0, 100, 100);
  EXPECT_EQ(HitTest(ctx, {360, 640}), over);   // later sibling draws on top
  EXPECT_EQ(HitTest(ctx, {260, 540}), under);  // outside the small one
  over->SetActive(false);
  EXPECT_EQ(HitTest(ctx, {360, 640}), under);
  over->SetActive(true);
  over->GetComponent<TouchArea>()->enabled = false;
  EXPECT_EQ(HitTest(ctx, {360, 640}), under);
  EXPECT_EQ(HitTest(ctx, {10, 10}), nullptr);

  // A canvas with a higher sorting order wins even when it comes first in the hierarchy.
  GameObject* high = ctx.world.CreateObject("high");
  high->AddComponent<Canvas>()->sortingOrder = 5;
  GameObject* cover = Control("cover", 0, 0, 100, 100, high);
  under->AddComponent<Canvas>()->sortingOrder = 1;
  EXPECT_EQ(HitTest(ctx, {360, 640}), cover);
}

TEST_F(WidgetsTest, ClickListenerHandlerIsReplacedNotAdded) {
  GameObject* b = Control("button", 0, 0, 100, 100);
  int first = 0, second = 0;
  ClickListener::Get(b)->onClick = [&](GameObject*) { ++first; };
  ClickListener::Get(b)->onClick = [&](GameObject*) { ++second; };
  EXPECT_EQ(b->components().size(), 3u);  // rect, touch area, one listener
  ctx.input.QueueClick("button");
  ASSERT_TRUE(ctx.clickHandler);
  for (const std::string& n : ctx.input.clicks()) ctx.clickHandler(n);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(WidgetsTest, ScriptedClicksReachOnlyActiveControls) {
  GameObject* a = Control("a", 0, 0, 100, 100);
  Control("b", 200, 0, 100, 100);
  a->SetActive(false);
  EXPECT_FALSE(ClickControl(ctx, "a"));
  EXPECT_TRUE(LogHas("click a: no active control"));
  EXPECT_TRUE(ClickControl(ctx, "b"));
  EXPECT_EQ(clicked, std::vector<std::string>{"b"});
}

TEST_F(WidgetsTest, GridLaysOutOnlyItsActiveChildren) {
  GameObject* g = ctx.world.CreateObject("grid");
  auto* grid = g->AddComponent<Grid>();
  grid->cellWidth = 100;
  grid->cellHeight = 50;
  grid->maxPerLine = 2;
  std::vector<GameObject*> kids;
  for (int i = 0; i < 3; ++i) {
    kids.push_back(ctx.world.CreateObject("c" + std::to_string(i)));
    kids.back()->SetParent(g, false);
  }
  LayoutUi(ctx);
  EXPECT_EQ(kids[0]->localPosition(), Vec3(-50, 25, 0));
  EXPECT_EQ(kids[1]->localPosition(), Vec3(50, 25, 0));
  EXPECT_EQ(kids[2]->localPosition(), Vec3(0, -25, 0));
  kids[0]->SetActive(false);
  LayoutUi(ctx);
  EXPECT_EQ(kids[1]->localPosition(), Vec3(-50, 0, 0));
  EXPECT_EQ(kids[2]->localPosition(), Vec3(50, 0, 0));
}

}  // namespace
}  // namespace rebound::testing
