/*
 * Places the widgets, puts them in draw order and finds the control that a point, a name or a
 * handle reaches. Rectangles and ordered lists are computed afresh from the live hierarchy on each
 * call: Walk visits active objects, OrderedUi keeps and sorts the wanted ones, and the list is
 * read from the front to draw and from the back to hit. HitTest and CollectUi run LayoutUi first,
 * because rectangles depend on the local positions that grids set. Clicks by name and by handle
 * both end in Fire.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/QuoteInput.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Properties.h"

namespace rebound {
namespace {

// Anything but exactly two numbers, a missing key included, gives `def`; a list of three is not
// cut short.
Vec2 ReadVec2(const Properties& p, std::string_view key, Vec2 def) {
  const std::vector<float> v = p.Floats(key);
  return v.size() == 2 ? Vec2{v[0], v[1]} : def;
}

// Rectangle in canvas pixels with y up (origin bottom-left), the frame anchors are given in.
struct UpRect {
  float x, y, w, h;
};

// Recurses up to the nearest Canvas or the top, which stand for the full canvas whatever their own
// position. An object's scale applies to its own rectangle; a child feels it through the anchor
// span alone, so a child's sizeDelta and offset are not scaled by its parents. Without a
// RectTransform the object's own scale is ignored too.
UpRect UpRectOf(const GameObject* go) {
  const UpRect canvas{0, 0, kCanvasWidth, kCanvasHeight};
  if (!go) return canvas;
  if (go->GetComponent<Canvas>()) return canvas;
  const UpRect base = go->parent() ? UpRectOf(go->parent()) : canvas;
  const Vec3 pos = go->localPosition();
  const RectTransform* rt = go->GetComponent<RectTransform>();
  if (!rt) return {base.x + pos.x, base.y + pos.y, base.w, base.h};
  const Vec3 s = go->localScale();
  // One axis at a time. With origin 0, span 400, both anchors 0.5, size 100, pivot 0.5, offset 20
  // and scale 2, the pivot lands at 220 and the length is 200, so the box runs from 120 to 320.
  // Stretched with anchors 0 and 1, size -40, no offset and scale 1, it runs from 20 to 380.
  // Scaling is about the pivot, which stays put.
  auto axis = [](float origin, float span, float aMin, float aMax, float size, float pivot, float offset,
                 float scale, float& start, float& length) {
    const float a0 = origin + aMin * span;
    const float a1 = origin + aMax * span;
    const float w = (a1 - a0) + size;
    const float pivotAt = a0 + (a1 - a0) * pivot + offset;
    length = w * scale;
    start = pivotAt - length * pivot;
  };
  UpRect r{};
  axis(base.x, base.w, rt->anchorMin.x, rt->anchorMax.x, rt->sizeDelta.x, rt->pivot.x, pos.x, s.x, r.x, r.w);
  axis(base.y, base.h, rt->anchorMin.y, rt->anchorMax.y, rt->sizeDelta.y, rt->pivot.y, pos.y, s.y, r.y, r.h);
  return r;
}

bool ShowsHeld(const GameObject* go) {
  const TouchArea* t = go->GetComponent<TouchArea>();
  return t && t->held && t->showsHeld && t->isActiveAndEnabled();
}

// Depth-first walk of the active hierarchy in draw order; a Canvas sets its subtree's order and
// scene queue, and a held control marks its subtree held.
struct TreeOrder {
  int order = 0, sceneQueue = 0;
};

// `tree` and `held` go down by value, so what a Canvas or a held control sets reaches its
// descendants but not its siblings. A nested Canvas replaces both tree values instead of adding to
// its parent's. An inactive object ends the walk for its whole subtree.
template <class Visit>
void Walk(GameObject* go, TreeOrder tree, bool held, Visit& visit) {
  if (!go || !go->activeInHierarchy()) return;
  if (const Canvas* c = go->GetComponent<Canvas>()) tree = {c->sortingOrder, c->sceneQueue};
  held = held || ShowsHeld(go);
  visit(go, tree, held);
  for (size_t i = 0; i < go->childCount(); ++i) Walk(go->GetChild(i), tree, held, visit);
}

struct Ordered {
  GameObject* go;
  int order;
  size_t seq;
  bool held;
  int sceneQueue;
};

// Returns the kept objects back to front. The sort has to be stable: objects of equal order stay
// in walk order, which is what puts a child over its parent. Visited as A (0), B (5), C (0), they
// come out as A, C, B.
template <class Pred>
std::vector<Ordered> OrderedUi(Context& ctx, Pred&& keep) {
  std::vector<Ordered> out;
  auto visit = [&](GameObject* go, TreeOrder tree, bool held) {
    if (keep(go)) out.push_back({go, tree.order, out.size(), held, tree.sceneQueue});
  };
  for (GameObject* root : ctx.world.RootObjects()) Walk(root, TreeOrder{}, false, visit);
  std::stable_sort(out.begin(), out.end(),
                   [](const Ordered& a, const Ordered& b) { return a.order < b.order; });
  return out;
}

bool Touchable(const GameObject* go) {
  const TouchArea* t = go->GetComponent<TouchArea>();
  return t && t->isActiveAndEnabled();
}

bool Fire(Context& ctx, GameObject* go, const std::string& name) {
  const ClickListener* l = go->GetComponent<ClickListener>();
  if (!l || !l->onClick) {
    ctx.log.Warning("click " + InputExcerpt(name) + ": the control has no click handler");
    return false;
  }
  const auto handler = l->onClick;  // the handler may replace itself while it runs
  handler(go);
  return true;
}

// `center` is given with y up while the rectangle has y down, hence the minus: a rectangle from y
// 100 with height 50 and center.y 10 gets its middle at 115. One positive size component is enough
// to replace both dimensions, so a size of (200, 0) makes a box that contains no point. With a
// zero size, `center` has no effect.
UiRect TouchRect(const GameObject* go) {
  UiRect r = RectOf(go);
  const TouchArea* t = go->GetComponent<TouchArea>();
  if (t && (t->size.x > 0 || t->size.y > 0)) {
    const float cx = r.x + r.w / 2 + t->center.x, cy = r.y + r.h / 2 - t->center.y;
    r = {cx - t->size.x / 2, cy - t->size.y / 2, t->size.x, t->size.y};
  }
  return r;
}

}  // namespace

void Canvas::Load(const Properties& p) {
  sortingOrder = p.Int("sortingOrder", sortingOrder);
  sceneQueue = p.Int("sceneQueue", sceneQueue);
}

void RectTransform::Load(const Properties& p) {
  // Read first, so that "anchorMin" or "anchorMax" beside it can still override one corner.
  if (p.Has("anchor")) anchorMin = anchorMax = ReadVec2(p, "anchor", anchorMin);
  anchorMin = ReadVec2(p, "anchorMin", anchorMin);
  anchorMax = ReadVec2(p, "anchorMax", anchorMax);
  pivot = ReadVec2(p, "pivot", pivot);
  sizeDelta = ReadVec2(p, "size", sizeDelta);
}

void Sprite::Load(const Properties& p) {
  const std::string s = p.String("shape", "rect");
  shape = s == "rounded" ? Shape::Rounded : s == "circle" ? Shape::Circle : Shape::Rect;
  color = p.ColorValue("color", color);
  cornerRadius = p.Float("radius", cornerRadius);
  texture = p.String("texture");
  glyph = p.String("glyph");
  glyphSize = p.Float("glyphSize", glyphSize);
}

void Label::Load(const Properties& p) {
  text = p.String("text");
  fontSize = p.Float("fontSize", fontSize);
  bold = p.Bool("bold", bold);
  color = p.ColorValue("color", color);
  const std::string a = p.String("align", "center");
  alignment = a == "left" ? Align::Left : a == "right" ? Align::Right : Align::Center;
  wrap = p.Bool("wrap", wrap);
}

void TouchArea::Load(const Properties& p) {
  size = ReadVec2(p, "size", size);
  center = ReadVec2(p, "center", center);
  showsHeld = p.Bool("showsHeld", showsHeld);
}

ClickListener* ClickListener::Get(GameObject* go) {
  if (!go) return nullptr;
  if (ClickListener* l = go->GetComponent<ClickListener>()) return l;
  return go->AddComponent<ClickListener>();
}

// Five active children with three per line and cells of 200, arranged horizontally, make two
// lines: x is -200, 0, 200 at y 100, then -100 and 100 at y -100. The short last line is centred
// by its own count. Inactive children take no cell, so the rest close up.
void Grid::Reposition() const {
  GameObject* go = gameObject();
  if (!go) return;
  std::vector<GameObject*> items;
  for (size_t i = 0; i < go->childCount(); ++i)
    if (GameObject* c = go->GetChild(i); c && c->activeSelf()) items.push_back(c);
  // With no items perLine would be 0, and the line count below would divide by it.
  if (items.empty()) return;
  const int n = static_cast<int>(items.size());
  const int perLine = maxPerLine > 0 ? std::min(maxPerLine, n) : n;
  const int lines = (n + perLine - 1) / perLine;
  for (int i = 0; i < n; ++i) {
    const int line = i / perLine, at = i % perLine;
    const int inLine = std::min(perLine, n - line * perLine);
    float x, y;
    if (arrangement == Arrangement::Horizontal) {
      x = (at - (inLine - 1) / 2.0f) * cellWidth;
      y = ((lines - 1) / 2.0f - line) * cellHeight;
    } else {
      y = ((inLine - 1) / 2.0f - at) * cellHeight;
      x = (line - (lines - 1) / 2.0f) * cellWidth;
    }
    const Vec3 old = items[static_cast<size_t>(i)]->localPosition();
    // Layout runs again for each hit test and each collection, so a grid already in place writes
    // nothing. The child's z is kept.
    if (old.x != x || old.y != y) items[static_cast<size_t>(i)]->SetLocalPosition({x, y, old.z});
  }
}

void Spinner::Load(const Properties& p) {
  radius = p.Float("radius", radius);
  degreesPerSecond = p.Float("degreesPerSecond", degreesPerSecond);
}

void Spinner::Place() {
  GameObject* go = gameObject();
  std::vector<GameObject*> dots;
  for (size_t i = 0; i < go->childCount(); ++i)
    if (GameObject* c = go->GetChild(i); c && c->activeSelf()) dots.push_back(c);
  if (dots.empty()) return;
  constexpr double kPi = 3.14159265358979323846;
  // The angle comes from the clock rather than from adding steps, so it neither drifts nor depends
  // on the frame rate. At radius 36 and 300 degrees per second, `lead` is 90 degrees after 0.3 s:
  // the first dot has gone from (36, 0) to (0, -36), and the second of four now stands at (36, 0).
  const double lead = std::fmod(world().context().time.unscaledTime * degreesPerSecond, 360.0) * kPi / 180;
  const double step = 2 * kPi / static_cast<double>(dots.size());
  for (size_t i = 0; i < dots.size(); ++i) {
    const double a = step * static_cast<double>(i) - lead;  // clockwise (y is up), the rest trailing
    const Vec3 old = dots[i]->localPosition();
    dots[i]->SetLocalPosition(
        {radius * static_cast<float>(std::cos(a)), radius * static_cast<float>(std::sin(a)), old.z});
  }
}

void Grid::Load(const Properties& p) {
  arrangement =
      p.String("arrangement", "horizontal") == "vertical" ? Arrangement::Vertical : Arrangement::Horizontal;
  cellWidth = p.Float("cellWidth", cellWidth);
  cellHeight = p.Float("cellHeight", cellHeight);
  maxPerLine = p.Int("maxPerLine", maxPerLine);
}

UiRect RectOf(const GameObject* go) {
  const UpRect r = UpRectOf(go);
  // r.y is the bottom edge, so the height is added before the flip to get the top one.
  return {r.x, kCanvasHeight - (r.y + r.h), r.w, r.h};
}

void LayoutUi(Context& ctx) {
  for (const Ordered& o : OrderedUi(ctx, [](GameObject* go) { return go->GetComponent<Grid>() != nullptr; }))
    o.go->GetComponent<Grid>()->Reposition();
}

GameObject* HitTest(Context& ctx, Vec2 p) {
  LayoutUi(ctx);
  const std::vector<Ordered> areas = OrderedUi(ctx, Touchable);
  // From the back of the list, so the first area that contains the point is the topmost. An area
  // may reach outside its parent's rectangle and still be hit there.
  for (auto it = areas.rbegin(); it != areas.rend(); ++it)
    if (TouchRect(it->go).Contains(p)) return it->go;
  return nullptr;
}

bool ClickControl(Context& ctx, const std::string& name) {
  const std::vector<Ordered> areas =
      OrderedUi(ctx, [&](GameObject* go) { return go->name() == name && Touchable(go); });
  if (areas.empty()) {
    ctx.log.Error("click " + InputExcerpt(name) + ": no active control of that name");  // a script's
    return false;
  }
  return Fire(ctx, areas.back().go, name);
}

bool ClickControl(Context& ctx, Handle control) {
  GameObject* go = RefCast<GameObject>(Ref<Object>::FromHandle(control)).Get();
  // A game handler that ran earlier this frame may have closed the tapped control's screen.
  if (!go || !go->activeInHierarchy() || !Touchable(go)) return false;
  return Fire(ctx, go, go->name());
}

std::function<void(const Click&)> UiClickRouting(Context& ctx,
                                                 std::function<bool(const Click&)> mayClickByName) {
  return [&ctx, mayClickByName = std::move(mayClickByName)](const Click& click) {
    // A tap whose control has gone is dropped here; it does not fall back to the name, which
    // another control may share.
    if (click.control != Handle{})
      ClickControl(ctx, click.control);
    else if (!mayClickByName || mayClickByName(click))
      ClickControl(ctx, click.name);
  };
}

void InstallUiClickRouting(Context& ctx) {
  if (!ctx.clickHandler) ctx.clickHandler = UiClickRouting(ctx);
}

std::function<void(const Input&)> HeldControlTracking(Context& ctx) {
  // Lives inside the returned function, which is why that is mutable; a copy of the function would
  // track its own control.
  Ref<TouchArea> held;
  const auto letGo = [](Ref<TouchArea>& area) {
    if (TouchArea* t = area.Get()) t->held = false;
    area.Reset();
  };
  return [&ctx, held, letGo](const Input& in) mutable {
    // Covers a touch that vanished without its Ended phase being seen here.
    if (in.touchCount() == 0) return letGo(held);
    const Touch& touch = in.GetTouch(0);
    switch (touch.phase) {
      case TouchPhase::Began:
        letGo(held);
        if (GameObject* go = HitTest(ctx, touch.position)) {
          // Not checked for null: HitTest returns only objects with an enabled TouchArea.
          held = go->GetComponent<TouchArea>();
          held->held = true;
        }
        break;
      case TouchPhase::Moved:
        if (TouchArea* t = held.Get(); t && HitTest(ctx, touch.position) != t->gameObject()) letGo(held);
        break;
      // No hit test for a finger at rest, so a control that moves away beneath it stays held until
      // the finger moves or lifts.
      case TouchPhase::Stationary:
        break;
      case TouchPhase::Ended:
        letGo(held);
        break;
    }
  };
}

// Replaces the contents of `out`. An object with both a Sprite and a Label gives one node, and one
// with just a TouchArea gives none.
void CollectUi(Context& ctx, std::vector<UiNode>& out) {
  out.clear();
  LayoutUi(ctx);
  for (const Ordered& o : OrderedUi(ctx, [](GameObject* go) {
         const Sprite* s = go->GetComponent<Sprite>();
         const Label* l = go->GetComponent<Label>();
         return (s && s->isActiveAndEnabled()) || (l && l->isActiveAndEnabled());
       }))
    out.push_back({o.go, RectOf(o.go), o.held, o.sceneQueue});
}

}  // namespace rebound
