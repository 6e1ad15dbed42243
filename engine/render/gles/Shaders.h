// The renderer's shader programs: the mesh shader built four ways (with or without a texture,
// lit or flat) and the UI shader built once per mode, each with where its uniforms are.
#pragma once
#include <GLES3/gl3.h>

namespace rebound::gles {

struct MeshProgram {
  GLuint id = 0;
  GLint uViewProj = -1, uCamPos = -1, uModel = -1, uColor = -1;
};

enum UiMode { kUiShape = 0, kUiShapeTexture = 1, kUiMask = 2 };
struct UiProgram {
  GLuint id = 0;
  GLint uRect = -1, uUV = -1, uColor = -1, uSize = -1, uRadius = -1, uPixel = -1;
};

class Programs {
 public:
  // With the context current; throws std::runtime_error with the compiler's log.
  void Link();
  void Release();
  // Each build's sampler reads texture unit 0.
  const MeshProgram& mesh(int index) const { return mesh_[index]; }
  static int MeshIndex(bool textured, bool lit) { return (textured ? 1 : 0) | (lit ? 2 : 0); }
  const UiProgram& ui(UiMode mode) const { return ui_[mode]; }

 private:
  MeshProgram mesh_[4];  // by MeshIndex
  UiProgram ui_[3];      // by UiMode
};

// The offscreen frame's resolve of 4 samples a pixel, reading texture unit 0 (a multisample
// texture); it needs OpenGL ES 3.1. Throws std::runtime_error with the compiler's log.
GLuint LinkResolveProgram();

}  // namespace rebound::gles
