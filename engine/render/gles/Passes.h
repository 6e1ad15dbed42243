// The frame's draw passes, into the canvas viewport: the scene (every active MeshRenderer the
// main camera sees, in render-queue order, lit by one directional light and a sky/ground ambient,
// unlit materials flat), the UI over it in canvas pixels (sprites as rectangles, rounded
// rectangles or circles, tinted, with a texture or a glyph; labels), and over everything, while
// the game stands still, the hold's notice ("PAUSED", the count-down to play). A UI tree with a
// scene queue (Canvas::sceneQueue) is drawn by the UI pass from inside the scene pass, at its
// queue. Each keeps its lists between frames, so that drawing allocates nothing once warm.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/gles/Meshes.h"
#include "engine/render/gles/Shaders.h"
#include "engine/render/gles/Textures.h"
#include "engine/ui/Widgets.h"

namespace rebound {
class Context;
struct Material;
}  // namespace rebound

namespace rebound::gles {

class ScenePass {
 public:
  // Clears the canvas to the camera's background (or a default without a camera) and draws. For
  // each of `uiQueues` (ascending), `drawUi(queue)` runs just before the first draw of that queue
  // or a higher one (at the end when there is none), with depth testing off; the pass sets its
  // own state again after it. `pixelsHigh`: the canvas's height on screen, which picks each
  // sphere's level of detail.
  void Draw(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures,
            float pixelsHigh, const std::vector<int>& uiQueues, const std::function<void(int queue)>& drawUi);
  // The triangles the last Draw sent, far sides and all.
  uint64_t trianglesDrawn() const { return triangles_; }

 private:
  // One draw, in the order they are drawn.
  struct Item {
    const MeshRenderer* r;
    const Material* m;
    int queue;
    float depth;
    bool blend;
  };
  std::vector<Item> items_;
  std::vector<MeshRenderer*> found_;
  uint64_t triangles_ = 0;
};

// The UI's quads in canvas pixels, for one pass: shapes, textured shapes and text masks, blended
// over what is drawn. It binds what it needs while it lives and keeps the program in use.
class UiQuads {
 public:
  // `pixel`: screen pixels per canvas pixel, for crisp edges and text made at screen resolution.
  UiQuads(const Programs& programs, const Meshes& meshes, float pixel);
  ~UiQuads();
  UiQuads(const UiQuads&) = delete;
  UiQuads& operator=(const UiQuads&) = delete;
  // uv: where the quad's corners are in the bound texture (modes with a texture).
  void Quad(float x, float y, float w, float h, Color c, UiMode mode, float radius, const float* uv);
  // A text texture (made at screen resolution) placed in `r` by `align`, centred upright; with
  // `clip`, whatever of it falls outside `r` is cut off.
  void Text(const Texture* t, const UiRect& r, Label::Align align, Color c, bool clip = false);
  float pixel() const { return pixel_; }

 private:
  const Programs& programs_;
  float pixel_;
  int current_ = -1;
  bool pixelSet_[3] = {false, false, false};
};

class UiPass {
 public:
  // Gathers the frame's UI; once a frame, before anything of it is drawn.
  void Collect(Context& ctx);
  // The scene queues the gathered trees are drawn at, ascending, each once (none is 0).
  const std::vector<int>& sceneQueues() const { return sceneQueues_; }
  // Draws the gathered nodes of the trees at `sceneQueue` (0: those over the scene). `pixel`:
  // screen pixels per canvas pixel, for crisp edges and text made at screen resolution.
  void Draw(const Programs& programs, const Meshes& meshes, Textures& textures, float pixel, int sceneQueue);

 private:
  std::vector<UiNode> nodes_;
  std::vector<int> sceneQueues_;
};

// Over a frame drawn while the game stands still (Device::halted): the frame dimmed, "PAUSED"
// while the window has no focus, then the count-down's digit until play goes on.
void DrawHoldNotice(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures,
                    float pixel);

}  // namespace rebound::gles
