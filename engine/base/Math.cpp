#include "engine/base/Math.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace rebound {
namespace {
constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kSixthPi = 0.5235987755982989;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kTanTwelfthPi = 0.2679491924311227;  // 2 - sqrt(3)
// pi/2 in three parts: the first two have 33 significant bits, so k times either is exact for
// k < 2^20, and x - k * part stays exact while it cancels.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;

// sin and cos on [-pi/4, pi/4]: Taylor series cut where the first term left out is below 2^-60
// of the result (r^19/19! and r^20/20! at r = pi/4). The coefficients are exact quotients folded
// by the compiler.
double SinReduced(double r) {
  const double z = r * r;
  const double p =
      -1.0 / 6 +
      z * (1.0 / 120 +
           z * (-1.0 / 5040 +
                z * (1.0 / 362880 +
                     z * (-1.0 / 39916800 + z * (1.0 / 6227020800 + z * (-1.0 / 1307674368000 +
                                                                         z * (1.0 / 355687428096000)))))));
  return r + r * (z * p);
}

double CosReduced(double r) {
  const double z = r * r;
  const double p =
      1.0 / 24 +
      z * (-1.0 / 720 +
           z * (1.0 / 40320 +
                z * (-1.0 / 3628800 + z * (1.0 / 479001600 +
                                           z * (-1.0 / 87178291200 + z * (1.0 / 20922789888000 +
                                                                          z * (-1.0 / 6402373705728000)))))));
  return 1.0 + z * (-0.5 + z * p);
}

// x = k * pi/2 + r with |r| about pi/4 at most. Returns r and k mod 4. Past 2^19, where k times a
// part of pi/2 is no longer exact, x is first taken modulo the double nearest 2 pi (fmod is exact):
// in range and the same everywhere, though no longer the true remainder.
double Reduce(double x, int& quadrant) {
  if (std::fabs(x) <= kHalfPi / 2) {
    quadrant = 0;
    return x;
  }
  if (std::fabs(x) >= 0x1p19) x = std::fmod(x, 2 * kPi);
  const double k = std::nearbyint(x * (2 / kPi));
  quadrant = static_cast<int>(static_cast<int64_t>(std::fmod(k, 4.0)) & 3);
  return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan(t) for t >= 0: above 1 through pi/2 - atan(1/t), above tan(pi/12) through
// pi/6 + atan((t * sqrt3 - 1) / (t + sqrt3)), and on [0, tan(pi/12)] its series, cut where the
// first term left out is below 2^-60 of the result.
double AtanNonNegative(double t) {
  if (std::isinf(t)) return kHalfPi;
  const bool inverted = t > 1;
  if (inverted) t = 1 / t;
  const bool shifted = t > kTanTwelfthPi;
  if (shifted) t = (t * kSqrt3 - 1) / (t + kSqrt3);
  const double z = t * t;
  double p = 1.0 / 29;
  for (int n = 27; n >= 3; n -= 2) p = 1.0 / n - z * p;
  double a = t - t * (z * p);
  if (shifted) a += kSixthPi;
  return inverted ? kHalfPi - a : a;
}

// atan2 in double for finite or infinite y and x, neither NaN.
double Atan2d(double y, double x) {
  const double ay = std::fabs(y), ax = std::fabs(x);
  double a;
  if (ay == 0)
    a = 0;
  else if (ax == 0)
    a = kHalfPi;
  else if (std::isinf(ay) && std::isinf(ax))
    a = kHalfPi / 2;
  else
    a = AtanNonNegative(ay / ax);
  if (std::signbit(x)) a = kPi - a;
  return std::signbit(y) ? -a : a;
}

}  // namespace

float Sin(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  if (x == 0) return x;  // the series would give -0 as +0
  int q;
  const double r = Reduce(x, q);
  const double v = q == 0 ? SinReduced(r) : q == 1 ? CosReduced(r) : q == 2 ? -SinReduced(r) : -CosReduced(r);
  return static_cast<float>(v);
}

float Cos(float x) {
  if (!std::isfinite(x)) return std::numeric_limits<float>::quiet_NaN();
  int q;
  const double r = Reduce(x, q);
  const double v = q == 0 ? CosReduced(r) : q == 1 ? -SinReduced(r) : q == 2 ? -CosReduced(r) : SinReduced(r);
  return static_cast<float>(v);
}

float Asin(float x) {
  if (std::isnan(x) || std::fabs(x) > 1) return std::numeric_limits<float>::quiet_NaN();
  const double d = x;
  // The cosine's square as (1 - d)(1 + d): both factors are exact for |d| >= 2^-29, and below
  // that the cosine is 1 to double precision anyway.
  return static_cast<float>(Atan2d(d, std::sqrt((1 - d) * (1 + d))));
}

float Atan2(float y, float x) {
  if (std::isnan(y) || std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(Atan2d(y, x));
}

Mat3 Mat3::FromEuler(Vec3 d) {
  const float cx = Cos(d.x * kDeg), sx = Sin(d.x * kDeg);
  const float cy = Cos(d.y * kDeg), sy = Sin(d.y * kDeg);
  const float cz = Cos(d.z * kDeg), sz = Sin(d.z * kDeg);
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
  const float x = Asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = Atan2(m[0][2], m[2][2]);
    z = Atan2(m[1][0], m[1][1]);
  } else {  // gimbal lock: fold z into y
    y = Atan2(-m[2][0], m[0][0]);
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
