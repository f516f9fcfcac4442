#pragma once
// Points and vectors of screen and scene coordinates: plain values with public
// components, every operation inline.
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "src/varok/math/Scalar.h"

namespace varok::math {

// Used over int (screen and image positions) and over float.
template <typename T>
struct Point2 {
  T x{};
  T y{};

  constexpr Point2& operator+=(const Point2& other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  constexpr T length_squared() const { return x * x + y * y; }
  constexpr T dot(const Point2& other) const { return x * other.x + y * other.y; }

  friend constexpr Point2 operator+(const Point2& a, const Point2& b) {
    return {a.x + b.x, a.y + b.y};
  }
  friend constexpr Point2 operator-(const Point2& a, const Point2& b) {
    return {a.x - b.x, a.y - b.y};
  }
  friend constexpr bool operator==(const Point2&, const Point2&) = default;
};

// A 2D vector; the system uses it over float.
template <typename T = float>
struct Vector2 {
  T x{};
  T y{};

  constexpr Vector2& operator*=(T s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr Vector2& operator/=(T s) {
    x /= s;
    y /= s;
    return *this;
  }
  constexpr Vector2& operator+=(const Vector2& other) {
    x += other.x;
    y += other.y;
    return *this;
  }
  constexpr Vector2& operator-=(const Vector2& other) {
    x -= other.x;
    y -= other.y;
    return *this;
  }

  constexpr T dot(const Vector2& other) const { return x * other.x + y * other.y; }
  constexpr T length_squared() const { return x * x + y * y; }
  T length() const { return math::sqrt(length_squared()); }
  // A zero vector stays zero instead of turning into NaNs.
  Vector2 normalized() const {
    const T len = length();
    return len == T(0) ? *this : Vector2{x / len, y / len};
  }

  // atan2(y, x) in radians.
  T angle_to() const {
    return static_cast<T>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
  }
  // The unsigned angle (0 to pi) between this vector and another. Both are normalised with the
  // fast inverse square root, the same approximation as everywhere in the math types; the dot product is held to [-1, 1] so that the
  // approximation can never push acos out of its domain.
  T angle_to(const Vector2& other) const {
    const T a = inverse_sqrt(length_squared());
    const T b = inverse_sqrt(other.length_squared());
    T d = (x * a) * (other.x * b) + (y * a) * (other.y * b);
    d = d > T(1) ? T(1) : (d < T(-1) ? T(-1) : d);
    return math::acos(d);
  }
  // Turns the receiver by the angle in radians: counterclockwise when y points up (clockwise on
  // the screen, where y points down).
  void rotate(T angle) {
    const T c = math::cos(angle);
    const T s = math::sin(angle);
    const T nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }

  friend constexpr Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
  }
  friend constexpr Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
  }
  friend constexpr Vector2 operator*(const Vector2& v, T s) { return {v.x * s, v.y * s}; }
  friend constexpr Vector2 operator*(T s, const Vector2& v) { return {v.x * s, v.y * s}; }
  friend constexpr Vector2 operator/(const Vector2& v, T s) { return {v.x / s, v.y / s}; }
  friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

struct Vector3 {
  float x{};
  float y{};
  float z{};

  constexpr void set(float nx, float ny, float nz) {
    x = nx;
    y = ny;
    z = nz;
  }
  constexpr Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr Vector3& operator+=(const Vector3& other) {
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
  }
  float length() const { return math::sqrt(x * x + y * y + z * z); }
  // A zero vector stays zero instead of turning into NaNs.
  Vector3 normalized() const {
    const float len = length();
    return len == 0.0f ? *this : Vector3{x / len, y / len, z / len};
  }

  friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3 operator*(const Vector3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
  }
  friend constexpr Vector3 operator*(float s, const Vector3& v) {
    return {v.x * s, v.y * s, v.z * s};
  }
  friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

class Matrix3;

// A rotation (x, y, z, w), w the scalar part.
struct Quaternion {
  float x{};
  float y{};
  float z{};
  float w{};

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  // Each component divided by the length; a zero quaternion turns into NaNs as the division says.
  Quaternion normalized() const;
  constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
  constexpr float dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  // The rotation of row vectors (p' = p * R) that the quaternion stands for.
  Matrix3 rotation_matrix() const;

  friend constexpr Quaternion operator-(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }
  friend constexpr Quaternion operator+(const Quaternion& a, const Quaternion& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  }
  friend constexpr Quaternion operator*(const Quaternion& q, float s) {
    return {q.x * s, q.y * s, q.z * s, q.w * s};
  }
  friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

// Spherical blend from a (s = 0) to b (s = 1) along the shorter arc; keys this close
// (1 - cos < 0.01) blend linearly, where sin(theta) would lose its precision. Not normalised.
Quaternion slerp(const Quaternion& a, const Quaternion& b, float s);

// a * (1 - t) + b * t, componentwise.
template <typename T>
constexpr Vector2<T> lerp(const Vector2<T>& a, const Vector2<T>& b, std::type_identity_t<T> t) {
  return {a.x * (T(1) - t) + b.x * t, a.y * (T(1) - t) + b.y * t};
}
constexpr Vector3 lerp(const Vector3& a, const Vector3& b, float t) {
  return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
}
// Packed vertex colours: a + (b - a mod 2^32) * t in extended precision, truncated toward zero and
// kept to the low 32 bits. For b >= a that is the plain interpolation; for b < a the difference
// wraps, so only t = 0 and t = 1 give a and b (the packed form is kept deliberately; callers that fade
// colours downwards interpolate the channels themselves).
inline uint32_t lerp(uint32_t a, uint32_t b, float t) {
  const uint32_t d = b - a;
  const long double v =
      static_cast<long double>(a) + static_cast<long double>(d) * static_cast<long double>(t);
  return static_cast<uint32_t>(static_cast<int64_t>(v));
}

constexpr Vector2<float> vector2f_negated(const Vector2<float>& v) { return {-v.x, -v.y}; }

// Each component converted to float.
constexpr Vector2<float> to_vector(const Point2<int>& p) {
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}
// Each component truncated toward zero: (2.7, -2.7) gives (2, -2).
constexpr Point2<int> to_point(const Vector2<float>& v) {
  return {static_cast<int>(v.x), static_cast<int>(v.y)};
}

}  // namespace varok::math
