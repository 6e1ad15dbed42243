// The hold's notice: while the game stands still with its window shown, the frozen frame is
// dimmed and says why: "PAUSED" while the window has no focus, then 3, 2, 1 until play goes on.
#include <cmath>
#include <string>

#include "engine/core/Context.h"
#include "engine/render/gles/Passes.h"

namespace rebound::gles {
namespace {

constexpr Color kHoldShade{0, 0, 0, 0.55f};
constexpr Color kHoldText{1, 1, 1, 1};
constexpr float kPausedSize = 110;  // canvas pixels
constexpr float kCountdownSize = 260;

}  // namespace

void DrawHoldNotice(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures,
                    float pixel) {
  const Device& d = ctx.device;
  UiQuads quads(programs, meshes, pixel);
  const UiRect canvas{0, 0, static_cast<float>(kCanvasWidth), static_cast<float>(kCanvasHeight)};
  quads.Quad(canvas.x, canvas.y, canvas.w, canvas.h, kHoldShade, kUiShape, 0, nullptr);
  const bool paused = d.paused || d.inBackground || d.resumeCountdown <= 0;
  const std::string text = paused ? "PAUSED" : std::to_string(d.resumeCountdown);
  const int px = static_cast<int>(std::lround((paused ? kPausedSize : kCountdownSize) * pixel));
  if (const Texture* t = textures.Text(text, px, true, Label::Align::Center))
    quads.Text(t, canvas, Label::Align::Center, kHoldText);
}

}  // namespace rebound::gles
