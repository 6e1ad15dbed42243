// The built-in meshes (MeshKind: position, normal, uv) and the UI's unit quad, uploaded once into
// vertex arrays of the renderer's GL context. The sphere comes in levels of detail, one chosen for
// each draw by its size on screen (SphereLevelFor).
#pragma once
#include <GLES3/gl3.h>

#include <cstdint>
#include <vector>

#include "engine/render/MeshRenderer.h"

namespace rebound::gles {

struct Vertex {
  float px, py, pz, nx, ny, nz, u, v;
};

// A mesh's vertices and triangles (three indices each) before they go to GL.
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
};

// The sphere of diameter 1 in rings from pole to pole and segments around, level 0 the finest.
// Every level's vertices lie on the sphere, so each is the convex hull of its vertices and its
// outline from any side is the hull of their projection.
struct SphereLevel {
  int rings, segs;
  // The largest radius on screen, in pixels, at which the level's outline stays within a pixel
  // of level 0's from every side (measured by the render tests' outline table).
  float maxPixelRadius;
};
inline constexpr SphereLevel kSphereLevels[] = {
    {16, 24, 1e30f}, {12, 18, 45}, {8, 12, 19}, {6, 8, 10}, {4, 6, 5}};
inline constexpr int kSphereLevelCount = static_cast<int>(sizeof kSphereLevels / sizeof kSphereLevels[0]);
MeshData SphereData(int level);
// The coarsest level whose outline is within a pixel of the finest at `pixelRadius`, the radius
// the sphere's middle has on screen.
int SphereLevelFor(float pixelRadius);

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
  // MeshKind::Sphere is level 0.
  const Mesh& sphere(int level) const { return level == 0 ? of(MeshKind::Sphere) : sphereLevels_[level]; }
  // Two triangles over (0, 0) to (1, 1), two floats a corner.
  GLuint uiQuad() const { return uiVao_; }

 private:
  Mesh byKind_[kMeshKindCount];           // by MeshKind; None stays empty
  Mesh sphereLevels_[kSphereLevelCount];  // from level 1; level 0 is byKind_'s
  GLuint uiVao_ = 0, uiVbo_ = 0;
};

}  // namespace rebound::gles
