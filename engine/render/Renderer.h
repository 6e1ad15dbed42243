// The renderer: what the frame loop, the app, tests and benchmarks ask of whatever draws the
// game, and where the app gets one. The GLES renderer (engine/render/gles/GlesRenderer.h) is
// built into the module librebound-gles.so, which alone links SDL, GL, EGL and the font library: a
// headless run that draws nothing never loads them. Tests and benchmarks link it directly.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Systems.h"
#include "engine/render/FramePacer.h"
#include "engine/render/WindowGeometry.h"

namespace rebound {

class Context;

struct RendererOptions {
  bool offscreen = false;  // no window shown; draws into a canvas-sized framebuffer object
  std::string title = "Rebound";
  int windowHeight = 0;  // initial window height in screen pixels; 0: fit the display
  // What a shown window paces its frames by while the swap does not (vertical sync off).
  PacingClock pacing = PacingClock::Steady();
};

// An RGBA image, rows top-down.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

class Renderer : public RenderSystem {
 public:
  // The frame loop's draw (RenderSystem::Draw): renders, unless drawing each frame is off, and
  // presents. Headless runs that only want some frames turn per-frame drawing off and call Render.
  // A shown window first takes up the device's screen settings (engine/platform/Device.h) and,
  // after presenting, paces the loop when its swap does not.
  virtual void SetDrawEachFrame(bool on) = 0;
  virtual void Render() = 0;
  // The canvas area of the last rendered frame; the second form reuses `into`'s storage, so a
  // caller reading every frame allocates nothing once warm.
  Image ReadFrame() const {
    Image image;
    ReadFrame(image);
    return image;
  }
  virtual void ReadFrame(Image& into) const = 0;
  // The last rendered frame as a PNG; throws std::runtime_error when it cannot be written.
  virtual void SaveScreenshot(const std::string& path) const = 0;
  virtual uint64_t framesPresented() const = 0;

  // Window events into the engine's input; feeds the UI's click routing with tapped controls.
  virtual InputSource& windowInput() = 0;
  // Where the window is now, and whether it fills its display.
  virtual WindowGeometry placement() const = 0;
  virtual bool fullscreen() const = 0;
};

// Loads the renderer's module and opens the window or the offscreen framebuffer; throws
// std::runtime_error saying what failed (the module missing, no display, no GL context).
std::unique_ptr<Renderer> OpenRenderer(Context& ctx, const RendererOptions& options);

}  // namespace rebound
