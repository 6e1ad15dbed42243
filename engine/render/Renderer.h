// The GLES 3.0 renderer behind RenderSystem, and the window it draws into.
//
// Implements: an SDL2 window (resizable, portrait 720 x 1280 canvas scaled to fit with
// letterboxing) or, offscreen, a hidden window on SDL's offscreen driver drawing into a 720 x 1280
// framebuffer object, so no display is needed; every active MeshRenderer (box, sphere, quad,
// cylinder) seen by the main camera, in render-queue order, lit by one directional light and a
// sky/ground ambient (materials marked unlit are drawn flat), with optional PNG textures; then
// the UI on top (sprites as rectangles, rounded rectangles or circles with tint and optional
// texture or glyph, labels in DejaVu Sans loaded from the assets, drawing nothing when the font
// is missing); reading back the last frame and PNG screenshots;
// window input: mouse or touch as the finger, and Space, Enter and Up as a finger that clicks
// nothing (key repeat ignored), Escape (and the Android back key) as back, a tap on a control as
// a click on that control (engine/ui/Pointer.h), closing the window as quit; F11 toggles desktop
// full screen (the canvas stays letterboxed); losing focus pauses the game (Device::paused) and
// lets go of the finger, regaining it resumes; the window's place and size are kept in the
// preferences (engine/render/WindowGeometry.h) and restored at the next start.
// Not implemented: shadows, skinned meshes, per-pixel lights beyond the one, custom shaders.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Systems.h"
#include "engine/render/WindowGeometry.h"

namespace rebound {

class Context;

struct RendererOptions {
  bool offscreen = false;  // no window shown; draws into a 720 x 1280 framebuffer object
  std::string title = "Rebound";
  int windowHeight = 0;  // initial window height in screen pixels; 0: fit the display
  bool vsync = true;
};

// An RGBA image, rows top-down.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class GlesRenderer : public RenderSystem {
 public:
  // Opens the window and the GL context; throws std::runtime_error saying what failed.
  static std::unique_ptr<GlesRenderer> Create(Context& ctx, const RendererOptions& options);
  ~GlesRenderer() override;

  // The frame loop's draw: renders (unless drawing each frame is off) and presents.
  void Draw() override;
  // Headless runs that only want the last frame turn per-frame drawing off and call Render.
  void SetDrawEachFrame(bool on) { drawEachFrame_ = on; }
  void Render();
  // The canvas area of the last rendered frame; the second form reuses `into`'s storage, so a
  // caller reading every frame allocates nothing once warm.
  Image ReadFrame() const;
  void ReadFrame(Image& into) const;
  // Throws std::runtime_error when the file cannot be written.
  void SaveScreenshot(const std::string& path) const;
  uint64_t framesPresented() const { return presented_; }

  // Window events into the engine's input; feeds the UI's click routing with tapped controls.
  InputSource& windowInput();
  // Where the window is now, and whether it fills its display.
  WindowGeometry placement() const;
  bool fullscreen() const;

  struct Impl;

 private:
  explicit GlesRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  bool drawEachFrame_ = true;
  uint64_t presented_ = 0;
};

// Writes RGBA rows (top-down) as a PNG; throws std::runtime_error on failure.
void WritePng(const std::string& path, const Image& image);

}  // namespace rebound
