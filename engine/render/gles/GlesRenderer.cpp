// The renderer: its parts, the order they open and close in, and the frame. The parts, each in a
// file of its own in this folder:
//   Surface          SDL's video, the window, the GL context, the offscreen framebuffer; the
//                    canvas fitted into the drawable
//   Programs         the shaders (Shaders.cpp)
//   Meshes           the built-in meshes and the UI's quad
//   Textures         PNG files, text and glyphs (SDL2_ttf)
//   ScenePass UiPass the draw passes (Passes.h)
//   WindowPlacement  the window's kept place and full screen
//   WindowInput      SDL's events as the engine's input
// and the helpers Matrices, WindowIcon and Png (screenshots). A shown window takes up the device's
// screen settings at the start of each drawn frame (full screen, vertical sync) and, with no
// vertical sync, holds the loop to the target frame rate after presenting (FramePacer.h).
#include "engine/render/gles/GlesRenderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/core/Context.h"
#include "engine/render/FramePacer.h"
#include "engine/render/gles/Meshes.h"
#include "engine/render/gles/Passes.h"
#include "engine/render/gles/Shaders.h"
#include "engine/render/gles/Surface.h"
#include "engine/render/gles/Textures.h"
#include "engine/render/gles/WindowInput.h"
#include "engine/render/gles/WindowPlacement.h"

namespace rebound {

using namespace gles;

struct GlesRenderer::Impl {
  Impl(Context& c, const RendererOptions& o)
      : ctx(c),
        options(o),
        textures(c),
        placement(c),
        input(c, surface, placement, o.offscreen),
        pacer(o.pacing) {}
  ~Impl();
  void Open();
  void RenderFrame();
  void FollowDevice();
  void Present();

  Context& ctx;
  RendererOptions options;
  Surface surface;
  Programs programs;
  Meshes meshes;
  Textures textures;
  ScenePass scene;
  UiPass ui;
  WindowPlacement placement;
  WindowInput input;
  FramePacer pacer;
  std::optional<bool> vsyncAsked;  // none yet: the first drawn frame sets it
  bool swapWaits = false;          // the swap waits for the display: no pacing of our own
};

void GlesRenderer::Impl::Open() {
  surface.StartVideo(options);
  std::optional<WindowGeometry> place;
  if (!options.offscreen && options.windowHeight <= 0) place = placement.Stored();
  surface.OpenWindow(options, place);
  placement.Track(surface.window());
  programs.Link();
  meshes.Upload();
  textures.OpenFonts();
}

// Whatever opened closes, in reverse: the GL objects while their context is current, the
// context, the fonts; then the window's place is kept, and the window and SDL's video go.
GlesRenderer::Impl::~Impl() {
  if (surface.hasContext()) {
    textures.ReleaseGl();
    meshes.Release();
    programs.Release();
    surface.DeleteContext();
  }
  textures.CloseFonts();
  if (surface.window() && !options.offscreen) placement.Save();
  surface.Close();
}

void GlesRenderer::Impl::FollowDevice() {
  placement.FollowDevice();
  const bool vsync = ctx.device.vSyncCount > 0;
  if (vsyncAsked == vsync) return;
  vsyncAsked = vsync;
  swapWaits = surface.SetVerticalSync(vsync);
  if (swapWaits) pacer.Stop();
  if (vsync && !swapWaits)
    ctx.log.Warning("window: no vertical sync on this display; frames are held to the target frame rate");
}

void GlesRenderer::Impl::Present() {
  SDL_GL_SwapWindow(surface.window());
  if (!swapWaits) pacer.Pace(ctx.device.targetFrameRate);
}

void GlesRenderer::Impl::RenderFrame() {
  textures.BeginFrame();
  glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer());
  surface.FitCanvas();
  const Viewport& v = surface.viewport();
  glDisable(GL_SCISSOR_TEST);
  if (v.letterboxed) {  // the bars; the scene pass clears the canvas itself
    glViewport(0, 0, 100000, 100000);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glViewport(v.x, v.y, v.w, v.h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(v.x, v.y, v.w, v.h);
  const float pixel = static_cast<float>(v.h) / kCanvasHeight;
  ui.Collect(ctx);
  scene.Draw(ctx, programs, meshes, textures, ui.sceneQueues(),
             [&](int queue) { ui.Draw(programs, meshes, textures, pixel, queue); });
  ui.Draw(programs, meshes, textures, pixel, 0);
  glDisable(GL_SCISSOR_TEST);
  surface.Resolve();
  textures.EndFrame();
}

GlesRenderer::GlesRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlesRenderer::~GlesRenderer() = default;

std::unique_ptr<GlesRenderer> GlesRenderer::Create(Context& ctx, const RendererOptions& options) {
  auto impl = std::make_unique<Impl>(ctx, options);
  impl->Open();  // on failure the Impl's destructor closes whatever opened
  return std::unique_ptr<GlesRenderer>(new GlesRenderer(std::move(impl)));
}

void GlesRenderer::Draw() {
  if (!drawEachFrame_) return;
  const bool shown = !impl_->options.offscreen;
  if (shown) impl_->FollowDevice();
  Render();
  if (shown) impl_->Present();
  ++presented_;
}

void GlesRenderer::Render() {
  impl_->surface.MakeCurrent();
  impl_->RenderFrame();
}

InputSource& GlesRenderer::windowInput() { return impl_->input; }

WindowGeometry GlesRenderer::placement() const { return impl_->placement.Current(); }

bool GlesRenderer::fullscreen() const { return impl_->placement.Fullscreen(); }

void GlesRenderer::ReadFrame(Image& img) const {
  const Viewport& v = impl_->surface.viewport();
  img.width = v.w;
  img.height = v.h;
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->surface.readFramebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(v.x, v.y, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL rows are bottom-up: swap them in place, a row at a time.
  const size_t stride = static_cast<size_t>(img.width) * 4;
  for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(img.rgba.begin() + static_cast<std::ptrdiff_t>(top * stride),
                     img.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
                     img.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
}

void GlesRenderer::SaveScreenshot(const std::string& path) const { WritePng(path, ReadFrame()); }

}  // namespace rebound
