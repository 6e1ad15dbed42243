// Small vector and matrix math for transforms. Rotations are Euler angles in degrees, applied
// about z, then x, then y (so a rotation of (0, 90, 0) turns about the vertical axis).
#pragma once
#include <cmath>

namespace rebound {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
};

inline constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

// The transcendental functions of the game's deterministic path (rotations to and from Euler
// angles, billboards), ours rather than the C library's: glibc's differ in their last bits between
// x86_64 and arm64 (x86_64's even picks its versions by the CPU's features), which a seeded run
// would carry into its bodies' rotations. These use only +, -, *, /, sqrt and exact operations
// (fmod, rounding to an integer), which give the same bits on every CPU; they evaluate in double
// and round once to float, so the result is the float nearest the true value unless that value
// lies within a few parts in 2^52 of halfway between two floats.
// Sin and Cos reduce their argument exactly for |x| < 2^19 (far beyond any angle the game makes);
// beyond that they stay deterministic but lose accuracy. Out-of-domain input gives NaN, like
// std::sin and friends; the special cases of Atan2 (zeros, infinities) are C's.
float Sin(float x);
float Cos(float x);
float Asin(float x);
float Atan2(float y, float x);

// 3x3 rotation in row-major order: m[row][col].
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static Mat3 FromEuler(Vec3 degrees);
  Vec3 ToEuler() const;  // degrees, each in (-180, 180]
  Mat3 operator*(const Mat3& o) const;
  Vec3 operator*(Vec3 v) const;
  Mat3 Transposed() const;
};

}  // namespace rebound
