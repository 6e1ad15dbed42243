/*
 * Builds the matrices that take a mesh's points to clip space. Translation sits in the last
 * column, so points are column vectors and a product applies its right-hand factor first:
 * projection * view * model.
 */
#include "engine/render/gles/Matrices.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

namespace rebound::gles {

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
      r.at(i, j) = s;
    }
  return r;
}

Mat4 ModelMatrix(const GameObject* go) {
  const Mat3 r = go->rotation();
  const Vec3 s = go->lossyScale();
  const Vec3 p = go->position();
  const float sc[3] = {s.x, s.y, s.z};
  Mat4 out;
  // Scaling columns, not rows, stretches the mesh along its own axes before it is turned.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out.at(row, col) = r.m[row][col] * sc[col];
  out.at(0, 3) = p.x;
  out.at(1, 3) = p.y;
  out.at(2, 3) = p.z;
  return out;
}

float Determinant3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

Mat4 ViewMatrix(const GameObject* cam) {
  const Mat3 r = cam->rotation();
  const Vec3 p = cam->position();
  Mat4 v;
  // A rotation's inverse is its transpose, hence the swapped indices; the camera's scale is left
  // out.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) v.at(row, col) = r.m[col][row];
  const float pv[3] = {p.x, p.y, p.z};
  for (int row = 0; row < 3; ++row) {
    float s = 0;
    for (int k = 0; k < 3; ++k) s += r.m[k][row] * pv[k];
    v.at(row, 3) = -s;
  }
  return v;
}

Mat4 ProjectionMatrix(const Camera& c, float aspect) {
  Mat4 p;
  const float n = c.nearClip, f = c.farClip;
  if (c.orthographic) {
    p.at(0, 0) = 1 / (c.orthographicSize * aspect);
    p.at(1, 1) = 1 / c.orthographicSize;
    p.at(2, 2) = 2 / (f - n);
    p.at(2, 3) = -(f + n) / (f - n);
  } else {
    // The field of view is the full vertical angle in degrees, so / 360 gives half of it in
    // radians.
    const float t = 1 / std::tan(c.fieldOfView * 3.14159265f / 360);
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    // Depth runs from -1 at near to 1 at far: with n = 1, f = 3, z = 3 gives (2 * 3 - 3) / 3 = 1.
    p.at(2, 2) = (f + n) / (f - n);
    p.at(2, 3) = -2 * f * n / (f - n);
    p.at(3, 2) = 1;
    // Clears the identity's 1, so that w is exactly z.
    p.at(3, 3) = 0;
  }
  return p;
}

}  // namespace rebound::gles
