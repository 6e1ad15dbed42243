#include "engine/render/gles/Surface.h"

#include <EGL/egl.h>
#include <GLES3/gl31.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "engine/render/gles/Shaders.h"
#include "engine/render/gles/WindowIcon.h"

namespace rebound::gles {

void Surface::StartVideo(const RendererOptions& options) {
  offscreen_ = options.offscreen;
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  videoStarted_ = true;
}

void Surface::OpenWindow(const RendererOptions& options, const std::optional<WindowGeometry>& place) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  int w = kCanvasWidth, h = kCanvasHeight;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.offscreen) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    h = options.windowHeight;
    if (h <= 0) {
      SDL_Rect usable{0, 0, 0, 0};
      h = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? usable.h * 9 / 10 : 960;
      h = std::clamp(h, 480, kCanvasHeight);
    }
    w = h * kCanvasWidth / kCanvasHeight;
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (place) x = place->x, y = place->y, w = place->w, h = place->h;
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  if (!window_ && !options.offscreen) {  // no multisampling on this display: try without
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  }
  if (!window_) throw std::runtime_error(std::string("window: ") + SDL_GetError());
  if (!options.offscreen) SetDrawnWindowIcon(window_);
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) throw std::runtime_error(std::string("OpenGL ES 3.0 context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(window_, gl_);
  MakeFramebuffer();
}

namespace {

// OpenGL ES 3.1's glTexStorage2DMultisample, looked up so that the module links against ES 3.0
// alone; null on an older context.
using TexStorage2DMultisample = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLboolean);
TexStorage2DMultisample MultisampleTextures() {
  int major = 0, minor = 0;
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));  // "OpenGL ES 3.2 ..."
  if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2 || major * 10 + minor < 31)
    return nullptr;
  return reinterpret_cast<TexStorage2DMultisample>(eglGetProcAddress("glTexStorage2DMultisample"));
}

}  // namespace

void Surface::MakeFramebuffer() {
  if (offscreen_) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const GLsizei samples = maxSamples >= 4 ? 4 : 0;
    auto storage = [](GLuint& buffer, GLenum format, GLenum attachment, GLsizei n) {
      glGenRenderbuffers(1, &buffer);
      glBindRenderbuffer(GL_RENDERBUFFER, buffer);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, format, kCanvasWidth, kCanvasHeight);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
    };
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    const TexStorage2DMultisample texStorage = samples == 4 ? MultisampleTextures() : nullptr;
    if (texStorage) {
      resolveProgram_ = LinkResolveProgram();
      glGenTextures(1, &fboColor_);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, fboColor_);
      // Fixed sample locations: a must beside the depth renderbuffer.
      texStorage(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, kCanvasWidth, kCanvasHeight, GL_TRUE);
      glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, fboColor_, 0);
    } else {
      storage(fboColor_, GL_RGBA8, GL_COLOR_ATTACHMENT0, samples);
    }
    storage(fboDepth_, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT, samples);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw std::runtime_error("offscreen framebuffer is incomplete");
    if (samples > 0) {
      glGenFramebuffers(1, &resolveFbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
      storage(resolveColor_, GL_RGBA8, GL_COLOR_ATTACHMENT0, 0);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("offscreen resolve framebuffer is incomplete");
    }
  }
}

void Surface::Resolve() const {
  if (!resolveFbo_) return;
  if (resolveProgram_) {
    // Every pixel of the canvas, once: nothing of the passes' state may cut or blend it. The
    // passes set what they need again at the start of the next frame.
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
    glViewport(0, 0, kCanvasWidth, kCanvasHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(resolveProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, fboColor_);
    glBindVertexArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glUseProgram(0);
  } else {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, kCanvasWidth, kCanvasHeight, 0, 0, kCanvasWidth, kCanvasHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

bool Surface::SetVerticalSync(bool on) {
  SDL_GL_SetSwapInterval(on ? 1 : 0);
  return SDL_GL_GetSwapInterval() != 0;  // as it is now, when the driver refused the change
}

bool Surface::Restore() {
  if (gl_ && SDL_GL_MakeCurrent(window_, gl_) == 0) return false;
  // Lost (EGL_CONTEXT_LOST on a phone, a handle EGL no longer knows here): its objects went with
  // it, and the handle is let go (for an unknown one that is only an error code). SDL for Android
  // makes a context of its own for the window when it finds ours lost on the way back (and says
  // so with SDL_RENDER_DEVICE_RESET): that one, current, is taken rather than a third made.
  SDL_GLContext theirs = SDL_GL_GetCurrentContext();
  if (theirs == gl_) theirs = nullptr;
  if (gl_) SDL_GL_DeleteContext(gl_);
  fbo_ = fboColor_ = fboDepth_ = resolveFbo_ = resolveColor_ = resolveProgram_ = 0;
  gl_ = theirs ? theirs : SDL_GL_CreateContext(window_);
  if (!gl_) throw std::runtime_error(std::string("OpenGL ES 3.0 context again: ") + SDL_GetError());
  if (SDL_GL_MakeCurrent(window_, gl_) != 0)
    throw std::runtime_error(std::string("OpenGL ES 3.0 context again: ") + SDL_GetError());
  MakeFramebuffer();
  return true;
}

void Surface::DeleteContext() {
  if (!gl_) return;
  if (fbo_) {
    glDeleteFramebuffers(1, &fbo_);
    if (resolveProgram_) {
      glDeleteTextures(1, &fboColor_);
      glDeleteProgram(resolveProgram_);
    } else {
      glDeleteRenderbuffers(1, &fboColor_);
    }
    glDeleteRenderbuffers(1, &fboDepth_);
  }
  if (resolveFbo_) {
    glDeleteFramebuffers(1, &resolveFbo_);
    glDeleteRenderbuffers(1, &resolveColor_);
  }
  SDL_GL_DeleteContext(gl_);
  gl_ = nullptr;
}

void Surface::Close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

namespace {

// The size of the surface GL draws into now, as EGL reads it off the window system at the call;
// false when the context is not EGL's.
bool DrawnSize(int& w, int& h) {
  const EGLDisplay display = eglGetCurrentDisplay();
  const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
  if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
  EGLint ew = 0, eh = 0;
  if (!eglQuerySurface(display, surface, EGL_WIDTH, &ew) ||
      !eglQuerySurface(display, surface, EGL_HEIGHT, &eh) || ew <= 0 || eh <= 0)
    return false;
  w = ew;
  h = eh;
  return true;
}

}  // namespace

void Surface::FitCanvas() {
  if (offscreen_) {
    view_ = Viewport{};
    return;
  }
  // SDL's drawable size is what SDL believes the window to be. Full screen without a window
  // manager to carry it out (X with none) is the case where it is wrong: SDL takes the display's
  // size at once while the window keeps its own, and a canvas fitted to SDL's size would be drawn
  // cropped into the window as it is. What EGL draws into is the window as it really is.
  int dw = 0, dh = 0;
  if (!DrawnSize(dw, dh)) SDL_GL_GetDrawableSize(window_, &dw, &dh);
  drawable_ = {dw, dh};
  const float scale = std::min(static_cast<float>(dw) / kCanvasWidth, static_cast<float>(dh) / kCanvasHeight);
  view_.w = std::max(1, static_cast<int>(std::lround(kCanvasWidth * scale)));
  view_.h = std::max(1, static_cast<int>(std::lround(kCanvasHeight * scale)));
  view_.x = (dw - view_.w) / 2;
  view_.y = (dh - view_.h) / 2;
  view_.letterboxed = view_.w != dw || view_.h != dh;
}

Vec2 Surface::ToCanvas(float windowX, float windowY) const {
  // SDL's sizes give the pixels per window point (they are wrong together when they are wrong);
  // the canvas sits in the drawable as the last fit found it.
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1, sy = wh > 0 ? static_cast<float>(dh) / wh : 1;
  const float px = windowX * sx, py = windowY * sy;
  const float topOfCanvas = static_cast<float>(drawable_.h - (view_.y + view_.h));
  return {(px - view_.x) * kCanvasWidth / view_.w, (py - topOfCanvas) * kCanvasHeight / view_.h};
}

}  // namespace rebound::gles
