// Small vector, quaternion, colour and matrix types shared by the host, the scripts and the
// front end. Y is up, Z is forward, X is right (a left-handed frame, like the scene files).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace bp {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  Vec3& operator-=(Vec3 o) { return *this = *this - o; }
  constexpr bool operator==(const Vec3&) const = default;
};

// Multiplies component by component; use Dot for the scalar product.
constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline float Distance(Vec3 a, Vec3 b) { return Length(a - b); }
inline Vec3 Normalize(Vec3 a) {
  float l = Length(a);
  // A vector too short to have a usable direction becomes zero instead of being divided by almost
  // nothing, so callers can test the result's length.
  return l > 1e-9f ? a / l : Vec3{};
}
// t is not clamped: values outside 0..1 extrapolate beyond a or b.
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr bool operator==(const Quat&) const = default;

  // Hamilton product: (a * b) applies b first, then a.
  constexpr Quat operator*(Quat b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  // Needs a unit quaternion. Two cross products replace the full product q * v * conjugate(q).
  // Example: 90 degrees about Y has y = w = 0.7071, so {0, 0, 1} gives t = {1.414, 0, 0} and the
  // result {1, 0, 0}.
  constexpr Vec3 Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
  }
  // Equals the inverse rotation only while the quaternion has unit length.
  constexpr Quat Conjugate() const { return {-x, -y, -z, w}; }
  Vec3 Forward() const { return Rotate({0, 0, 1}); }
  Vec3 Right() const { return Rotate({1, 0, 0}); }
  Vec3 Up() const { return Rotate({0, 1, 0}); }

  static Quat AxisAngle(Vec3 axis, float radians) {
    Vec3 a = Normalize(axis);
    // Half the angle goes in because Rotate applies the quaternion's vector part twice. The axis
    // may have any length except near zero, where the result is not a unit quaternion.
    float s = std::sin(radians * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f)};
  }
  // Euler angles in degrees, applied roll (Z), then pitch (X), then yaw (Y).
  static Quat Euler(Vec3 degrees) {
    return AxisAngle({0, 1, 0}, degrees.y * kDegToRad) *
           AxisAngle({1, 0, 0}, degrees.x * kDegToRad) *
           AxisAngle({0, 0, 1}, degrees.z * kDegToRad);
  }
  // Heading about Y in degrees, 0 facing +Z, positive turning towards +X.
  float Yaw() const {
    Vec3 f = Forward();
    // x comes first so that the angle is measured from +Z: a forward of {1, 0, 0} gives 90. The
    // result lies within -180..180 and ignores pitch and roll except as they turn the forward
    // axis.
    return std::atan2(f.x, f.z) * kRadToDeg;
  }
};

inline Quat Normalize(Quat q) {
  float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A quaternion of almost no length becomes the identity.
  return l > 1e-9f ? Quat{q.x / l, q.y / l, q.z / l, q.w / l} : Quat{};
}

inline float Dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Spherical interpolation along the shorter way.
inline Quat Slerp(Quat a, Quat b, float t) {
  float d = Dot(a, b);
  // q and -q are the same rotation, so flipping b's sign changes only the path. Without it a
  // negative dot would take the long way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal inputs make sin(th) approach 0 and the division below unstable, and rounding can
  // push d above 1, where acos gives NaN. A normalized straight blend is close enough at this
  // angle, under 2 degrees between the quaternions.
  if (d > 0.9995f) {
    return Normalize(Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                          a.w + (b.w - a.w) * t});
  }
  float th = std::acos(d), s = std::sin(th);
  // The weights are 1 and 0 at t = 0, and 0 and 1 at t = 1. Both inputs must be unit length for
  // the result to be one.
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  // Scales alpha as well as the colour channels, without clamping.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  constexpr bool operator==(const Color&) const = default;
};

// Column-major 4x4 matrix, as OpenGL expects.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  // Columns are contiguous, so the translation's x, at(0, 3), is m[12].
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }

  // The product applies b to a point first, then this matrix.
  Mat4 operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * b.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  // Takes w as 1 and ignores the bottom row, so it suits affine matrices such as TRS and not
  // perspective projections.
  Vec3 TransformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }

  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Mat4 TRS(Vec3 t, Quat q, Vec3 s) {
    // Each column is a rotated unit axis stretched by its own scale, which equals R * S without
    // multiplying matrices. q must be unit length, or it would distort the axes.
    Vec3 xa = q.Rotate({1, 0, 0}) * s.x, ya = q.Rotate({0, 1, 0}) * s.y,
         za = q.Rotate({0, 0, 1}) * s.z;
    Mat4 r;
    r.m = {xa.x, xa.y, xa.z, 0, ya.x, ya.y, ya.z, 0, za.x, za.y, za.z, 0, t.x, t.y, t.z, 1};
    return r;
  }
};

}  // namespace bp
