// What the renderer draws into: SDL's video, the window and its OpenGL ES 3.0 context, or,
// offscreen, a hidden window on SDL's offscreen driver with a canvas-sized framebuffer object (no
// display needed); and where the canvas sits in it, scaled to fit and letterboxed, both ways
// (canvas to drawable for the passes, window points to canvas for the finger). Both draw with 4x
// multisampling where the driver has it, so edges are smooth in a screenshot as in the window:
// offscreen, the frame goes into a multisampled framebuffer and Resolve averages it into a plain
// one, the one read back. Where the context is OpenGL ES 3.1 or later the multisampled colour is a
// texture that a shader of ours resolves: a resolve blit's shaders are built by the software
// driver anew in every process (60 ms of the first frame here), ours come from its shader cache.
#pragma once
#include <GLES3/gl3.h>
#include <SDL.h>

#include <optional>

#include "engine/base/Math.h"
#include "engine/platform/Device.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowGeometry.h"

namespace rebound::gles {

// The canvas in the drawable, in drawable pixels (origin bottom-left, as GL has it).
struct Viewport {
  int x = 0, y = 0, w = kCanvasWidth, h = kCanvasHeight;
  bool letterboxed = false;  // the canvas leaves bars of the drawable uncovered
};

class Surface {
 public:
  // Open is StartVideo, then OpenWindow: the displays can be asked about in between. Each
  // throws std::runtime_error saying what failed; Close (and DeleteContext) undo what opened.
  void StartVideo(const RendererOptions& options);
  // A window at `place`, or centred at options.windowHeight (0: fitted to the first display).
  void OpenWindow(const RendererOptions& options, const std::optional<WindowGeometry>& place);
  bool hasContext() const { return gl_ != nullptr; }
  void DeleteContext();  // the framebuffer and the context; the renderer's GL objects go first
  // After the app comes back from the background, where a phone may take the GL context away:
  // false when the context is still there (and current); true when it was gone and a new one
  // has been made (with a new offscreen framebuffer), so every GL object the renderer kept is
  // gone with the old one and must be made again. Throws std::runtime_error when no new context
  // can be had.
  bool Restore();
  void Close();  // the window and SDL's video

  SDL_Window* window() const { return window_; }
  // Whether each swap now waits for the display's refresh (a driver may refuse either way).
  bool SetVerticalSync(bool on);
  void MakeCurrent() const { SDL_GL_MakeCurrent(window_, gl_); }
  // The framebuffer the frame is drawn into: the window's (0) or the offscreen one.
  GLuint framebuffer() const { return fbo_; }
  // The one a drawn frame is read from, once resolved.
  GLuint readFramebuffer() const { return resolveFbo_ ? resolveFbo_ : fbo_; }
  // After drawing a frame: the multisampled offscreen picture into the one read back.
  void Resolve() const;

  // Places the canvas in the drawable as it is now, whatever SDL believes its size to be; the
  // frame calls it before drawing, with the context current.
  void FitCanvas();
  const Viewport& viewport() const { return view_; }
  // A window point (SDL's window coordinates) on the canvas, by the last fit.
  Vec2 ToCanvas(float windowX, float windowY) const;

 private:
  bool offscreen_ = false;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  GLuint fbo_ = 0, fboColor_ = 0, fboDepth_ = 0;
  GLuint resolveFbo_ = 0, resolveColor_ = 0;  // offscreen with multisampling only
  // With OpenGL ES 3.1: fboColor_ is a multisample texture, resolved by this program.
  GLuint resolveProgram_ = 0;
  void MakeFramebuffer();  // offscreen: the canvas-sized framebuffer, in the current context
  Viewport view_;
  struct {
    int w = kCanvasWidth, h = kCanvasHeight;
  } drawable_;  // drawable pixels, as the last fit found them
};

}  // namespace rebound::gles
