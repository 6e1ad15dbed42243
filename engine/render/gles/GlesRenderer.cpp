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
//
// While the game stands still (Device::halted) a frame is drawn, with the hold's notice over it,
// only when what it shows changed; in the background nothing is drawn and no GL call made, as
// the context may be gone there. A frame not drawn is still held to the target frame rate, so
// the loop never spins. Back from the background, the context is tried first: when it is lost
// (a phone may drop it), a new one is made and with it every GL object again: the shaders and
// meshes at once, textures and text as they are next drawn (the fonts' faces are not GL's and
// stay).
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
  void RestoreAfterBackground();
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
  // What the last frame drawn while the game stood still showed (its notice is drawn over it, in
  // what Render draws again too); none after an ordinary frame.
  struct Held {
    bool paused;
    int countdown;
    bool operator==(const Held&) const = default;
  };
  std::optional<Held> heldShown;
  Image shot;  // the last screenshot's pixels and encoding, their storage kept for the next
  PngScratch png;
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

void GlesRenderer::Impl::RestoreAfterBackground() {
  if (!input.TakeReturned() || !surface.Restore()) return;
  textures.ForgetGl();
  programs.Link();
  meshes.Upload();
  vsyncAsked.reset();  // the swap interval is the context's
  ctx.log.Info("window: the GL context was lost in the background; made again");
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
  scene.Draw(ctx, programs, meshes, textures, static_cast<float>(v.h), ui.sceneQueues(),
             [&](int queue) { ui.Draw(programs, meshes, textures, pixel, queue); });
  ui.Draw(programs, meshes, textures, pixel, 0);
  if (heldShown) DrawHoldNotice(ctx, programs, meshes, textures, pixel);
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

void GlesRenderer::Show() {
  const bool shown = !impl_->options.offscreen;
  impl_->RestoreAfterBackground();
  if (shown) impl_->FollowDevice();
  Render();
  if (shown) impl_->Present();
  ++presented_;
}

void GlesRenderer::Draw() {
  if (!drawEachFrame_) return;
  impl_->heldShown.reset();
  Show();
}

void GlesRenderer::DrawHeld() {
  if (!drawEachFrame_) return;
  Impl& m = *impl_;
  const Device& d = m.ctx.device;
  const bool uncovered = m.input.TakeRedraw();
  const Impl::Held now{d.paused, d.resumeCountdown};
  // The count-down's last frame has let go already: the next frame is an ordinary one.
  if (d.halted() && !d.inBackground && (uncovered || m.heldShown != now)) {
    m.heldShown = now;
    Show();
  } else if (!m.options.offscreen) {
    m.pacer.Pace(d.targetFrameRate > 0 ? d.targetFrameRate : 60);  // nothing drawn: not spinning either
  }
}

void GlesRenderer::Render() {
  impl_->RestoreAfterBackground();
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

void GlesRenderer::SaveScreenshot(const std::string& path) const {
  ReadFrame(impl_->shot);
  WritePng(path, impl_->shot, impl_->png);
}

uint64_t GlesRenderer::trianglesDrawn() const { return impl_->scene.trianglesDrawn(); }

}  // namespace rebound
