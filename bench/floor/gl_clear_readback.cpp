// The floor of the first offscreen frame: an empty SDL2 + OpenGL ES 3.0 context on SDL's
// offscreen driver that clears a 720 x 1280 framebuffer and reads it back, nothing else.
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstdio>
#include <vector>

// Sets up, clears and reads back one frame, then exits; a failure to start video or to get a
// window or context prints SDL's reason and returns 1.
int main() {
  // Hints come before the video start, which picks the driver by them.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    return 1;
  }
  // The window is created for these attributes, so they are set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 720, 1280, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  // A failed window leaves gl null too, so one test covers both failures.
  SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!gl) {
    std::fprintf(stderr, "GL context: %s\n", SDL_GetError());
    return 1;
  }
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 720, 1280);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glViewport(0, 0, 720, 1280);
  glClearColor(0.05f, 0.05f, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<unsigned char> pixels(720 * 1280 * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Reading into client memory waits for the clear to finish, so the GPU's work is part of the
  // run.
  glReadPixels(0, 0, 720, 1280, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  std::printf("%d\n", pixels[0]);
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
