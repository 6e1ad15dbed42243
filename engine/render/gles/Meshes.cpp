#include "engine/render/gles/Meshes.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Math.h"

namespace rebound::gles {
namespace {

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

// Stitches `rows` rings of segs + 1 vertices each, listed from one pole to the other, into
// triangles. Each cell is two triangles; at the poles one of them has two corners on the pole and
// no area, and is left out (it would still cost the rasteriser its set-up).
void StitchPoleToPole(std::vector<uint16_t>& idx, int rows, int segs) {
  for (int r = 0; r + 1 < rows; ++r)
    for (int s = 0; s < segs; ++s) {
      const auto a = static_cast<uint16_t>(r * (segs + 1) + s), b = static_cast<uint16_t>(a + segs + 1);
      if (r != 0)
        for (uint16_t k : {a, b, static_cast<uint16_t>(a + 1)}) idx.push_back(k);
      if (r != rows - 2)
        for (uint16_t k : {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)}) idx.push_back(k);
    }
}

void BuildSphere(std::vector<Vertex>& v, std::vector<uint16_t>& idx, int rings, int segs) {
  for (int r = 0; r <= rings; ++r) {
    const float phi = 3.14159265f * r / rings;
    for (int s = 0; s <= segs; ++s) {
      const float th = 2 * 3.14159265f * s / segs;
      const float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      v.push_back({x * 0.5f, y * 0.5f, z * 0.5f, x, y, z, static_cast<float>(s) / segs,
                   1 - static_cast<float>(r) / rings});
    }
  }
  StitchPoleToPole(idx, rings + 1, segs);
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

// A capsule along y: a cylinder of radius 0.5 from y = -0.5 to 0.5 closed by two half spheres,
// 2 high in all. The normals are the sphere's at the caps and the side's between, so the light
// runs over it without a seam.
void BuildCapsule(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int rings = 8, segs = 24;  // rings per half sphere
  const int rows = 2 * (rings + 1);
  for (int row = 0; row < rows; ++row) {
    const bool top = row <= rings;
    const float phi = 1.57079633f * (top ? row : row - 1) / rings;  // 0 at the top pole, pi at the bottom
    const float ny = std::cos(phi), ring = std::sin(phi), y = ny * 0.5f + (top ? 0.5f : -0.5f);
    for (int s = 0; s <= segs; ++s) {
      const float th = 2 * 3.14159265f * s / segs;
      const float nx = ring * std::cos(th), nz = ring * std::sin(th);
      v.push_back({nx * 0.5f, y, nz * 0.5f, nx, ny, nz, static_cast<float>(s) / segs, 1 - (1 - y) / 2});
    }
  }
  StitchPoleToPole(idx, rows, segs);
}

// A five-pointed star 1 across (point to opposite notch), faceted: each side a low pyramid from its
// rim of points and notches up to a centre 0.22 out of the plane, every facet with its own normal,
// so that the light picks the facets out one by one.
void BuildStar(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int rim = 10;
  const float outer = 0.5f, inner = 0.21f, height = 0.22f;
  auto corner = [&](int i) {
    const float th = 1.57079633f + 3.14159265f * static_cast<float>(i) / (rim / 2);
    const float r = i % 2 ? inner : outer;
    return Vec3{r * std::cos(th), r * std::sin(th), 0};
  };
  for (float side : {-1.0f, 1.0f}) {
    const Vec3 apex{0, 0, side * height};
    for (int i = 0; i < rim; ++i) {
      const Vec3 a = corner(i), b = corner((i + 1) % rim);
      Vec3 n = Cross(b - a, apex - a);
      if (Dot(n, apex) < 0) n = -n;  // away from the star's middle plane
      n = n / n.Length();
      const auto base = static_cast<uint16_t>(v.size());
      for (const Vec3& p : {a, b, apex}) v.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0.5f + p.x, 0.5f + p.y});
      for (int k = 0; k < 3; ++k) idx.push_back(static_cast<uint16_t>(base + k));
    }
  }
}

// A torus in the xy plane: the ring's middle 0.35 from the centre, the tube 0.15 round.
void BuildTorus(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int around = 36, tube = 16;
  const float ringRadius = 0.35f, tubeRadius = 0.15f;
  for (int i = 0; i <= around; ++i) {
    const float th = 2 * 3.14159265f * i / around, cx = std::cos(th), cy = std::sin(th);
    for (int j = 0; j <= tube; ++j) {
      const float ph = 2 * 3.14159265f * j / tube, out = std::cos(ph), nz = std::sin(ph);
      const Vec3 n{cx * out, cy * out, nz};
      const Vec3 p{cx * (ringRadius + tubeRadius * out), cy * (ringRadius + tubeRadius * out),
                   tubeRadius * nz};
      v.push_back(
          {p.x, p.y, p.z, n.x, n.y, n.z, static_cast<float>(i) / around, static_cast<float>(j) / tube});
    }
  }
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < tube; ++j) {
      const auto a = static_cast<uint16_t>(i * (tube + 1) + j), b = static_cast<uint16_t>(a + tube + 1);
      for (uint16_t k : {a, b, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1), b,
                         static_cast<uint16_t>(b + 1)})
        idx.push_back(k);
    }
}

// Turns every triangle of a closed mesh to the box's winding (see Meshes.h), judged by its
// corners' normals, so that each builder may list its corners in whatever order reads best.
void WindLikeTheBox(const std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  auto at = [&](uint16_t i) { return Vec3{v[i].px, v[i].py, v[i].pz}; };
  auto normal = [&](uint16_t i) { return Vec3{v[i].nx, v[i].ny, v[i].nz}; };
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    const Vec3 face = Cross(at(idx[t + 1]) - at(idx[t]), at(idx[t + 2]) - at(idx[t]));
    if (Dot(face, normal(idx[t]) + normal(idx[t + 1]) + normal(idx[t + 2])) > 0)
      std::swap(idx[t + 1], idx[t + 2]);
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

MeshData SphereData(int level) {
  MeshData d;
  BuildSphere(d.vertices, d.indices, kSphereLevels[level].rings, kSphereLevels[level].segs);
  return d;
}

int SphereLevelFor(float pixelRadius) {
  int level = 0;
  while (level + 1 < kSphereLevelCount && pixelRadius <= kSphereLevels[level + 1].maxPixelRadius) ++level;
  return level;
}

void Meshes::Upload() {
  std::vector<Vertex> v;
  std::vector<uint16_t> idx;
  BuildBox(v, idx);
  byKind_[static_cast<int>(MeshKind::Box)] = gles::Upload(v, idx);
  v.clear(), idx.clear();
  for (int level = 0; level < kSphereLevelCount; ++level) {
    const MeshData d = SphereData(level);
    (level == 0 ? byKind_[static_cast<int>(MeshKind::Sphere)] : sphereLevels_[level]) =
        gles::Upload(d.vertices, d.indices);
  }
  AddQuadFace(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  byKind_[static_cast<int>(MeshKind::Quad)] = gles::Upload(v, idx);
  v.clear(), idx.clear();
  BuildCylinder(v, idx);
  byKind_[static_cast<int>(MeshKind::Cylinder)] = gles::Upload(v, idx);
  for (const auto& [kind, build] :
       {std::pair{MeshKind::Capsule, &BuildCapsule}, std::pair{MeshKind::Star, &BuildStar},
        std::pair{MeshKind::Torus, &BuildTorus}}) {
    v.clear(), idx.clear();
    build(v, idx);
    WindLikeTheBox(v, idx);
    byKind_[static_cast<int>(kind)] = gles::Upload(v, idx);
  }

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
  auto release = [](Mesh& m) {
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    glDeleteVertexArrays(1, &m.vao);
    m = Mesh{};
  };
  for (Mesh& m : byKind_) release(m);
  for (Mesh& m : sphereLevels_) release(m);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteVertexArrays(1, &uiVao_);
}

}  // namespace rebound::gles
