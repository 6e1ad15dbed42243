// The toolkit's placement, hit test, click routing, window taps and grid layout.
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include "engine/input/Script.h"
#include "engine/services/desktop/DesktopToast.h"
#include "engine/ui/Pointer.h"
#include "support/Session.h"

namespace rebound::testing {
namespace {

class WidgetsTest : public EngineTest {
 protected:
  WidgetsTest() { InstallUiClickRouting(ctx); }
  // A control of `w` x `h` canvas pixels centred at (cx, cy) from the canvas centre, y up.
  GameObject* Control(const std::string& name, float cx, float cy, float w, float h,
                      GameObject* parent = nullptr) {
    GameObject* go = ctx.world.CreateObject(name);
    if (parent) go->SetParent(parent, false);
    go->AddComponent<RectTransform>()->sizeDelta = {w, h};
    go->SetLocalPosition({cx, cy, 0});
    go->AddComponent<TouchArea>();
    ClickListener::Get(go)->onClick = [this](GameObject* g) {
      clicked.push_back(g->name());
      clickedControls.push_back(g);
    };
    return go;
  }
  std::vector<std::string> clicked;
  std::vector<GameObject*> clickedControls;  // whose handler ran: names may repeat
};

// What a window's pointer does in one poll, in canvas pixels (origin top-left, y down).
struct PointerEvent {
  enum Kind { Press, Move, Release } kind;
  Vec2 at;
};

// The window's side of the input, one poll a frame: each frame's events go into a Pointer, as
// the renderer's window input feeds it from SDL's mouse and finger events.
class PointerFeed : public InputSource {
 public:
  PointerFeed(Context& ctx, std::vector<std::vector<PointerEvent>> polls)
      : ctx_(ctx), polls_(std::move(polls)) {}
  void Feed(Input& input, const Time&) override {
    pointer_.BeginPoll(input);
    if (next_ >= polls_.size()) return;
    for (const PointerEvent& e : polls_[next_]) {
      if (e.kind == PointerEvent::Press) pointer_.Press(ctx_, input, e.at);
      if (e.kind == PointerEvent::Move) pointer_.Move(ctx_, input, e.at);
      if (e.kind == PointerEvent::Release) pointer_.Release(ctx_, input, e.at);
    }
    ++next_;
  }
  size_t polls() const { return polls_.size(); }

 private:
  Context& ctx_;
  Pointer pointer_;
  std::vector<std::vector<PointerEvent>> polls_;
  size_t next_ = 0;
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
  over->GetComponent<TouchArea>()->SetEnabled(false);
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
  for (const Click& c : ctx.input.clicks()) ctx.clickHandler(c);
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

// Two active controls share a name, as the title's and the score board's mute buttons do; the
// one listed first is drawn under the other, so a click by name reaches the second.
class WindowTapTest : public WidgetsTest {
 protected:
  WindowTapTest() {
    first = Control("button_mute", 0, -300, 200, 100);  // canvas (260..460, 890..990)
    second = Control("button_mute", 0, 300, 200, 100);  // canvas (260..460, 290..390)
  }
  GameObject* first = nullptr;
  GameObject* second = nullptr;
  static constexpr Vec2 kOnFirst{360, 940}, kOnFirstEdge{440, 980}, kOnSecond{360, 340}, kOnNothing{100, 640},
      kOnLetterbox{-20, 940};
};

TEST_F(WindowTapTest, ATapClicksTheControlItWentDownAndCameUpOn) {
  using E = PointerEvent;
  enum Clicked { Nothing, First, Second };
  struct Case {
    const char* what;
    std::vector<std::vector<PointerEvent>> polls;
    Clicked clicked;
  };
  const Case cases[] = {
      {"tap on the first", {{{E::Press, kOnFirst}}, {{E::Release, kOnFirst}}}, First},
      {"tap on the second", {{{E::Press, kOnSecond}}, {{E::Release, kOnSecond}}}, Second},
      {"press and lift in one poll", {{{E::Press, kOnFirst}, {E::Release, kOnFirst}}}, First},
      {"held, moving on the control",
       {{{E::Press, kOnFirst}}, {{E::Move, kOnFirstEdge}}, {}, {{E::Release, kOnFirstEdge}}},
       First},
      {"slides off before the lift",
       {{{E::Press, kOnFirst}}, {{E::Move, kOnNothing}}, {{E::Release, kOnNothing}}},
       Nothing},
      {"slides off and back",
       {{{E::Press, kOnFirst}}, {{E::Move, kOnNothing}}, {{E::Move, kOnFirst}}, {{E::Release, kOnFirst}}},
       Nothing},
      {"lifts over the other of the same name", {{{E::Press, kOnFirst}}, {{E::Release, kOnSecond}}}, Nothing},
      {"goes down beside, lifts on it", {{{E::Press, kOnNothing}}, {{E::Release, kOnFirst}}}, Nothing},
      {"goes down on the letterbox", {{{E::Press, kOnLetterbox}}, {{E::Release, kOnFirst}}}, Nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clickedControls.clear();
    PointerFeed feed(ctx, c.polls);
    engine.SetInputSource(&feed);
    int began = 0;
    for (size_t i = 0; i < feed.polls() + 1; ++i) {  // one frame more for a held-back lift
      Frames(1);
      began += ctx.input.touchCount() > 0 && ctx.input.GetTouch(0).phase == TouchPhase::Began;
    }
    engine.SetInputSource(nullptr);
    EXPECT_TRUE(ctx.input.touchCount() == 0 || ctx.input.GetTouch(0).phase == TouchPhase::Ended)
        << "the finger is up";
    const bool onCanvas = c.polls[0][0].at.x >= 0;
    EXPECT_EQ(began, onCanvas ? 1 : 0) << "the game sees the touch begin once";
    const std::vector<GameObject*> want = c.clicked == First    ? std::vector<GameObject*>{first}
                                          : c.clicked == Second ? std::vector<GameObject*>{second}
                                                                : std::vector<GameObject*>{};
    EXPECT_EQ(clickedControls, want);
    Frames(1);  // the last touch ends before the next case
  }
}

TEST_F(WindowTapTest, AScriptedClickByNameStillReachesTheTopmostOfThatName) {
  InputScript script(ParseScript("0 click button_mute\n0 click button_none\n", "test"));
  engine.SetInputSource(&script);
  Frames(1);
  engine.SetInputSource(nullptr);
  EXPECT_EQ(clickedControls, std::vector<GameObject*>{second});
  EXPECT_TRUE(LogHas("click button_none: no active control"));
}

// A script's control name is outside text: the line that names a miss shows it bounded and clean.
TEST_F(WidgetsTest, AHostileControlNameReachesTheLogBoundedAndClean) {
  InputScript script(ParseScript("0 click \x1b]0;owned\x07" + std::string(100000, 'c') + "\n", "test"));
  engine.SetInputSource(&script);
  Frames(1);
  engine.SetInputSource(nullptr);
  const std::vector<std::string> lines = LogLines("no active control");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LT(lines[0].size(), 200u);
  EXPECT_NE(lines[0].find("click \\x1B]0;owned\\x07ccc"), std::string::npos) << lines[0].substr(0, 200);
}

// A toast is drawn over everything but is no control: a tap on it reaches the control below.
TEST_F(WidgetsTest, ATapOnAToastReachesTheControlUnderIt) {
  Control("under", 0, -450, 600, 160);  // canvas (60..660, 1010..1170), where toasts show
  DesktopToast toast(ctx.world);
  toast.Show("Not Loggied In");
  GameObject* panel = ctx.world.Find("Toast/panel");
  ASSERT_NE(panel, nullptr);
  const UiRect r = RectOf(panel);
  const Vec2 onToast{r.x + r.w / 2, r.y + r.h / 2};
  ASSERT_TRUE(r.Contains(onToast));
  ASSERT_TRUE(RectOf(ctx.world.Find("under")).Contains(onToast)) << "the toast lies over the control";

  using E = PointerEvent;
  PointerFeed feed(ctx, {{{E::Press, onToast}}, {{E::Release, onToast}}});
  engine.SetInputSource(&feed);
  Frames(3);
  engine.SetInputSource(nullptr);
  EXPECT_TRUE(ctx.world.Find("Toast")) << "still up while tapped";
  EXPECT_EQ(clicked, std::vector<std::string>{"under"});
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
