// What the app asks of a renderer, and where it gets one. The GLES renderer (Renderer.h) is
// built into the module rebound-gles.so, which alone links SDL, GL, EGL and the font library:
// a headless run that draws nothing never loads them.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Systems.h"
#include "engine/render/Renderer.h"

namespace rebound {

class Context;

class Screen : public RenderSystem {
 public:
  // Headless runs that only want some frames turn per-frame drawing off and call Render.
  virtual void SetDrawEachFrame(bool on) = 0;
  virtual void Render() = 0;
  virtual Image ReadFrame() const = 0;
  // The last rendered frame as a PNG; throws std::runtime_error when it cannot be written.
  virtual void SaveScreenshot(const std::string& path) const = 0;
  // Window events into the engine's input (see GlesRenderer::windowInput).
  virtual InputSource& windowInput() = 0;
};

// Loads the renderer's module and opens the window or the offscreen framebuffer; throws
// std::runtime_error saying what failed (the module missing, no display, no GL context).
std::unique_ptr<Screen> OpenScreen(Context& ctx, const RendererOptions& options);

}  // namespace rebound
