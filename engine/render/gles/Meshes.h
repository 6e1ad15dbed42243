// The built-in meshes (MeshKind: position, normal, uv) and the UI's unit quad, uploaded once into
// vertex arrays of the renderer's GL context.
#pragma once
#include <GLES3/gl3.h>

#include "engine/render/MeshRenderer.h"

namespace rebound::gles {

struct Mesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// Every closed mesh winds its triangles alike (counter-clockwise on screen seen from outside, as
// the box's faces come out), so that the scene pass can cull their far side.
class Meshes {
 public:
  // With the context current; Release frees them, in the same context.
  void Upload();
  void Release();
  const Mesh& of(MeshKind kind) const { return byKind_[static_cast<int>(kind)]; }
  // Two triangles over (0, 0) to (1, 1), two floats a corner.
  GLuint uiQuad() const { return uiVao_; }

 private:
  Mesh byKind_[kMeshKindCount];  // by MeshKind; None stays empty
  GLuint uiVao_ = 0, uiVbo_ = 0;
};

}  // namespace rebound::gles
