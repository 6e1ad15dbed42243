// The UI toolkit: screen-space widgets laid out in the canvas (kCanvasWidth x kCanvasHeight).
//
// Placement follows the anchored-rectangle model: a RectTransform anchors into its parent's
// rectangle (0,0 bottom-left, 1,1 top-right), the object's local position x/y is the offset of its
// pivot from the anchor point in canvas pixels (y up), and sizeDelta adds to the anchor span.
// Objects without a RectTransform take their parent's rectangle shifted by their local position.
// Draw order is the hierarchy walk (a child over its parent, a later sibling over an earlier
// one); a Canvas sortingOrder puts whole trees over others. A tap hits the topmost active
// TouchArea under the finger (see Pointer.h for how a window's taps become clicks).
#pragma once
#include <functional>
#include <string>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/platform/Device.h"

namespace rebound {

class ComponentRegistry;
class Context;
class GameObject;
class Input;
struct Click;

// A rectangle in canvas pixels, origin top-left, y down (the same frame as touch positions).
struct UiRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// The root of a UI tree. Trees with a higher sortingOrder draw over (and take taps before) lower.
// A tree with a sceneQueue is drawn with the scene instead of over it: just before the scene's
// draws of that render queue, after every lower queue's, so that the meshes drawn after it cover
// it (a score painted on the floor, under the objects moving over it). 0 draws over the scene.
// Taps reach its controls as any tree's.
class Canvas : public Component {
 public:
  int sortingOrder = 0;
  int sceneQueue = 0;
  void Load(const Properties& props) override;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  void Load(const Properties& props) override;
};

// A flat image: a rectangle, rounded rectangle or circle, optionally textured (a PNG under
// assets/) or carrying a glyph drawn from the UI font as its picture; `color` tints all of it.
class Sprite : public Component {
 public:
  enum class Shape { Rect, Rounded, Circle };
  Shape shape = Shape::Rect;
  Color color;              // the tint
  float cornerRadius = 24;  // canvas pixels, for Rounded
  std::string texture;      // path under assets/, empty for none
  std::string glyph;        // UTF-8 text rendered as the picture, empty for none
  float glyphSize = 0;      // 0: fit the rectangle
  void Load(const Properties& props) override;
};

class Label : public Component {
 public:
  enum class Align { Left, Center, Right };
  std::string text;
  float fontSize = 40;  // canvas pixels
  bool bold = false;
  Color color;
  Align alignment = Align::Center;
  bool wrap = false;  // wrap at the rectangle's width
  void Load(const Properties& props) override;
};

// The touch area of a control: a box in screen space. `size` zero means the object's rectangle.
// While the finger is down on the control (HeldControlTracking) it is `held`, and the control
// and everything drawn under it are drawn darker, unless it does not show it: a cover that takes
// every tap around a popup is no button.
class TouchArea : public Component {
 public:
  Vec2 size{0, 0};
  Vec2 center{0, 0};
  bool showsHeld = true;
  bool held = false;
  void Load(const Properties& props) override;
};

// How much of its colour a held control keeps (each of red, green and blue).
inline constexpr float kHeldShade = 0.7f;

// One click handler per control: assigning onClick replaces whatever was there.
class ClickListener : public Component {
 public:
  std::function<void(GameObject*)> onClick;
  // The object's listener, added when it has none.
  static ClickListener* Get(GameObject* go);
};

// Lays out its active children in cells, row by row (or column by column), centred on itself.
class Grid : public Component {
 public:
  enum class Arrangement { Horizontal, Vertical };
  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 200;
  float cellHeight = 200;
  int maxPerLine = 0;  // 0: one line
  void Reposition() const;
  void Load(const Properties& props) override;
};

// A turning loading sign: its active children stand evenly around a circle of `radius` (canvas
// pixels) about its centre, the first leading, and go round clockwise at `degreesPerSecond` on
// the unscaled clock, so it turns while the game waits on anything, a stopped time scale
// included.
class Spinner : public Behaviour {
 public:
  float radius = 36;
  float degreesPerSecond = 300;
  void Start() override { Place(); }
  void Update() override { Place(); }
  void Load(const Properties& props) override;

 private:
  void Place();
};

// Every active grid repositions its children. The renderer and the hit test call it first.
void LayoutUi(Context& ctx);
// The rectangle an object occupies in the canvas.
UiRect RectOf(const GameObject* go);
// The topmost active control with an enabled TouchArea under `p` (canvas pixels), or null.
GameObject* HitTest(Context& ctx, Vec2 p);
// Sends a click to the topmost active control named `name` that has a touch area; false (and an
// error in the log) when none is active.
bool ClickControl(Context& ctx, const std::string& name);
// Sends a click to `control` itself (a tap's), if it is still an active control with an enabled
// touch area; false otherwise.
bool ClickControl(Context& ctx, Handle control);
// The frame loop's click handler: a window tap's click goes to the very control it hit (by
// handle), a scripted "click NAME" to the topmost active control of that name. A click by name
// meets no hit test, so `mayClickByName`, when given, is asked first: whatever covers the screen
// and takes every tap refuses there (a window tap has hit the cover already).
std::function<void(const Click&)> UiClickRouting(Context& ctx,
                                                 std::function<bool(const Click&)> mayClickByName = {});
// Installs UiClickRouting(ctx) as the context's click handler, unless one is installed already.
void InstallUiClickRouting(Context& ctx);
// The context's touch handler that marks the control the finger holds: the one touch 0 began on,
// until it lifts or slides off it (as a window tap is cancelled then, the control does not take
// it back when the finger returns). It reads the frame's input, so a window's finger and a
// script's "down X Y" hold controls alike.
std::function<void(const Input&)> HeldControlTracking(Context& ctx);
// Every UI node in draw order (back to front): objects with a Sprite or Label under a live tree,
// with the sceneQueue of the tree they belong to.
struct UiNode {
  GameObject* go;
  UiRect rect;
  bool held = false;  // it is, or is drawn under, a held control that shows it
  int sceneQueue = 0;
};
void CollectUi(Context& ctx, std::vector<UiNode>& out);

}  // namespace rebound
