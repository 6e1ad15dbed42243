// The GLES 3.0 renderer (engine/render/Renderer.h) and the window it draws into.
//
// Implements: an SDL2 window (resizable, portrait 720 x 1280 canvas scaled to fit with
// letterboxing) or, offscreen, a hidden window on SDL's offscreen driver drawing into a 720 x 1280
// framebuffer object, so no display is needed; every active MeshRenderer (box, sphere, quad,
// cylinder) seen by the main camera, in render-queue order, lit by one directional light and a
// sky/ground ambient (materials marked unlit are drawn flat), with optional PNG textures; then
// the UI on top (sprites as rectangles, rounded rectangles or circles with tint and optional
// texture or glyph, labels in DejaVu Sans loaded from the assets, set to fit their boxes as
// engine/render/TextLayout.h says and drawing nothing when the font is missing; a held control
// darker); reading back the last frame and PNG screenshots;
// window input: mouse or touch as the finger, and Space, Enter and Up as a finger that clicks
// nothing (key repeat ignored), Escape (and the Android back key) as back, a tap on a control as
// a click on that control (engine/ui/Pointer.h), closing the window as quit; F11 toggles desktop
// full screen (the canvas stays letterboxed); losing focus pauses the game (Device::paused) and
// lets go of the finger, "PAUSED" shown over the frame, regaining it resumes after a count-down;
// the app's background and foreground (SDL's app events, a phone's) hold the game with nothing
// drawn, and a GL context lost meanwhile is made again with everything in it; the window's place
// and size are kept in the preferences (engine/render/WindowGeometry.h) and restored at the next
// start; the device's screen settings (engine/platform/Device.h): full screen as the game switches
// it, vertical sync, and with no vertical sync the loop held to the target frame rate.
// Not implemented: shadows, skinned meshes, per-pixel lights beyond the one, custom shaders; a
// screen resolution (the canvas is fixed); on X11 full screen needs a window manager to fill the
// screen (without one SDL takes the request as done and the window keeps its size: the canvas is
// fitted to the window as it really is, so the whole picture shows in it).
#pragma once
#include <memory>
#include <string>

#include "engine/render/Renderer.h"

namespace rebound {

class GlesRenderer final : public Renderer {
 public:
  // Opens the window and the GL context; throws std::runtime_error saying what failed.
  static std::unique_ptr<GlesRenderer> Create(Context& ctx, const RendererOptions& options);
  ~GlesRenderer() override;

  void Draw() override;
  void DrawHeld() override;
  void SetDrawEachFrame(bool on) override { drawEachFrame_ = on; }
  void Render() override;
  using Renderer::ReadFrame;
  void ReadFrame(Image& into) const override;
  // Reads the frame into, and encodes it with, buffers kept from the last screenshot.
  void SaveScreenshot(const std::string& path) const override;
  // The triangles the scene pass sent in the last frame (the UI's quads not counted).
  uint64_t trianglesDrawn() const;
  uint64_t framesPresented() const override { return presented_; }
  InputSource& windowInput() override;
  WindowGeometry placement() const override;
  bool fullscreen() const override;

  struct Impl;

 private:
  explicit GlesRenderer(std::unique_ptr<Impl> impl);
  void Show();  // renders, presents (a shown window) and counts the frame
  std::unique_ptr<Impl> impl_;
  bool drawEachFrame_ = true;
  uint64_t presented_ = 0;
};

// Writes RGBA rows (top-down) as a PNG; throws std::runtime_error on failure.
void WritePng(const std::string& path, const Image& image);
// The encoder's buffers, for a caller that writes picture after picture: with the same buffers,
// a picture of the same size allocates nothing large once the first is written.
struct PngScratch {
  std::string filtered, packed, png;
};
void WritePng(const std::string& path, const Image& image, PngScratch& scratch);

}  // namespace rebound
