#include "engine/base/Math.h"

#include <algorithm>
#include <numbers>

namespace rebound {
namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;
}

Mat3 Mat3::FromEuler(Vec3 d) {
  const float cx = std::cos(d.x * kDeg), sx = std::sin(d.x * kDeg);
  const float cy = std::cos(d.y * kDeg), sy = std::sin(d.y * kDeg);
  const float cz = std::cos(d.z * kDeg), sz = std::sin(d.z * kDeg);
  // R = Ry * Rx * Rz
  Mat3 r;
  r.m[0][0] = cy * cz + sy * sx * sz;
  r.m[0][1] = -cy * sz + sy * sx * cz;
  r.m[0][2] = sy * cx;
  r.m[1][0] = cx * sz;
  r.m[1][1] = cx * cz;
  r.m[1][2] = -sx;
  r.m[2][0] = -sy * cz + cy * sx * sz;
  r.m[2][1] = sy * sz + cy * sx * cz;
  r.m[2][2] = cy * cx;
  return r;
}

Vec3 Mat3::ToEuler() const {
  const float sx = std::clamp(-m[1][2], -1.0f, 1.0f);
  const float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[0][2], m[2][2]);
    z = std::atan2(m[1][0], m[1][1]);
  } else {  // gimbal lock: fold z into y
    y = std::atan2(-m[2][0], m[0][0]);
    z = 0;
  }
  return {x / kDeg, y / kDeg, z / kDeg};
}

Mat3 Mat3::operator*(const Mat3& o) const {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

Vec3 Mat3::operator*(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Mat3 Mat3::Transposed() const {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  return r;
}

}  // namespace rebound
