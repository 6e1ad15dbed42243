// The frame's two draw passes, into the canvas viewport: the scene (every active MeshRenderer the
// main camera sees, in render-queue order, lit by one directional light and a sky/ground ambient,
// unlit materials flat) and the UI over it in canvas pixels (sprites as rectangles, rounded
// rectangles or circles, tinted, with a texture or a glyph; labels). Each keeps its lists between
// frames, so that drawing allocates nothing once warm.
#pragma once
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
  // Clears the canvas to the camera's background (or a default without a camera) and draws.
  void Draw(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures);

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
};

class UiPass {
 public:
  // `pixel`: screen pixels per canvas pixel, for crisp edges and text made at screen resolution.
  void Draw(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures, float pixel);

 private:
  std::vector<UiNode> nodes_;
};

}  // namespace rebound::gles
