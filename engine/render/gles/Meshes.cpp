#include "engine/render/gles/Meshes.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace rebound::gles {
namespace {

struct Vertex {
  float px, py, pz, nx, ny, nz, u, v;
};

void AddQuadFace(std::vector<Vertex>& v, std::vector<uint16_t>& idx, Vec3 c, Vec3 u, Vec3 w, Vec3 n) {
  const auto base = static_cast<uint16_t>(v.size());
  const Vec3 corners[4] = {c - u - w, c + u - w, c + u + w, c - u + w};
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    v.push_back({corners[i].x, corners[i].y, corners[i].z, n.x, n.y, n.z, uvs[i][0], uvs[i][1]});
  for (uint16_t k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<uint16_t>(base + k));
}

void BuildBox(std::vector<Vertex>& v, std::vector<uint16_t>& i) {
  const float h = 0.5f;
  AddQuadFace(v, i, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  AddQuadFace(v, i, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
  AddQuadFace(v, i, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
  AddQuadFace(v, i, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
  AddQuadFace(v, i, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
  AddQuadFace(v, i, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
}

void BuildSphere(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int rings = 16, segs = 24;
  for (int r = 0; r <= rings; ++r) {
    const float phi = 3.14159265f * r / rings;
    for (int s = 0; s <= segs; ++s) {
      const float th = 2 * 3.14159265f * s / segs;
      const float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      v.push_back({x * 0.5f, y * 0.5f, z * 0.5f, x, y, z, static_cast<float>(s) / segs,
                   1 - static_cast<float>(r) / rings});
    }
  }
  // Each cell is two triangles; at the poles one of them has two corners on the pole and no area,
  // and is left out (it would still cost the rasteriser its set-up).
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      const auto a = static_cast<uint16_t>(r * (segs + 1) + s), b = static_cast<uint16_t>(a + segs + 1);
      if (r != 0)
        for (uint16_t k : {a, b, static_cast<uint16_t>(a + 1)}) idx.push_back(k);
      if (r != rings - 1)
        for (uint16_t k : {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)}) idx.push_back(k);
    }
}

void BuildCylinder(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int segs = 24;
  for (int s = 0; s <= segs; ++s) {  // side
    const float th = 2 * 3.14159265f * s / segs, x = std::cos(th), z = std::sin(th);
    v.push_back({x * 0.5f, -1, z * 0.5f, x, 0, z, static_cast<float>(s) / segs, 0});
    v.push_back({x * 0.5f, 1, z * 0.5f, x, 0, z, static_cast<float>(s) / segs, 1});
  }
  for (int s = 0; s < segs; ++s) {
    const auto a = static_cast<uint16_t>(2 * s);
    for (int k : {0, 2, 1, 2, 3, 1}) idx.push_back(static_cast<uint16_t>(a + k));
  }
  for (float y : {-1.0f, 1.0f}) {  // caps
    const auto centre = static_cast<uint16_t>(v.size());
    v.push_back({0, y, 0, 0, y, 0, 0.5f, 0.5f});
    for (int s = 0; s <= segs; ++s) {
      const float th = 2 * 3.14159265f * s / segs, x = std::cos(th), z = std::sin(th);
      v.push_back({x * 0.5f, y, z * 0.5f, 0, y, 0, 0.5f + x / 2, 0.5f + z / 2});
    }
    for (int s = 0; s < segs; ++s)
      for (int k : {0, y < 0 ? s + 2 : s + 1, y < 0 ? s + 1 : s + 2})
        idx.push_back(static_cast<uint16_t>(centre + k));
  }
}

Mesh Upload(const std::vector<Vertex>& v, const std::vector<uint16_t>& idx) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(idx.size());
  return m;
}

}  // namespace

void Meshes::Upload() {
  std::vector<Vertex> v;
  std::vector<uint16_t> idx;
  BuildBox(v, idx);
  byKind_[static_cast<int>(MeshKind::Box)] = gles::Upload(v, idx);
  v.clear(), idx.clear();
  BuildSphere(v, idx);
  byKind_[static_cast<int>(MeshKind::Sphere)] = gles::Upload(v, idx);
  v.clear(), idx.clear();
  AddQuadFace(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  byKind_[static_cast<int>(MeshKind::Quad)] = gles::Upload(v, idx);
  v.clear(), idx.clear();
  BuildCylinder(v, idx);
  byKind_[static_cast<int>(MeshKind::Cylinder)] = gles::Upload(v, idx);

  const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glGenBuffers(1, &uiVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindVertexArray(0);
}

void Meshes::Release() {
  for (Mesh& m : byKind_) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
  }
  glDeleteBuffers(1, &uiVbo_);
  glDeleteVertexArrays(1, &uiVao_);
}

}  // namespace rebound::gles
