/*
 * Builds 3x3 rotation matrices from an axis and an angle and applies them to row vectors. Both
 * steps compute in double and round each finished component to float.
 */
#include "src/varok/math/Matrix3.h"

#include <cmath>

namespace varok::math {

Matrix3::Matrix3() { set_identity(); }

Matrix3::Matrix3(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
                 float e8)
    : m_elements{e0, e1, e2, e3, e4, e5, e6, e7, e8} {}

Matrix3 Matrix3::identity() { return Matrix3(); }

void Matrix3::set_identity() { set(1, 0, 0, 0, 1, 0, 0, 0, 1); }

void Matrix3::set(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
                  float e8) {
  *this = Matrix3(e0, e1, e2, e3, e4, e5, e6, e7, e8);
}

// Rodrigues' formula, laid out for row vectors, hence the transpose of the usual column form. Axis
// (0, 0, 2) with a quarter turn normalises to (0, 0, 1) with s = 1 and c = 0 up to rounding; the
// first row is then (0, 1, 0), so (1, 0, 0) turns into (0, 1, 0).
Matrix3 Matrix3::rotation(const Vector3& axis, float angle) {
  const float length = axis.length();
  // Without this check the zero axis would divide by zero and fill the matrix with NaN.
  if (length == 0.0f) return Matrix3();
  const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
  const double s = std::sin(static_cast<double>(angle));
  const double c = std::cos(static_cast<double>(angle));
  const double g = 1.0 - c;
  auto f = [](double v) { return static_cast<float>(v); };
  return Matrix3(f(c + g * x * x), f(g * x * y + z * s), f(g * x * z - y * s),  //
                 f(g * x * y - z * s), f(c + g * y * y), f(g * y * z + x * s),  //
                 f(g * x * z + y * s), f(g * y * z - x * s), f(c + g * z * z));
}

Vector3 rotated(const Vector3& v, const Matrix3& m) {
  Vector3 result;
  float* out[3] = {&result.x, &result.y, &result.z};
  for (int c = 0; c < 3; ++c) {
    *out[c] = static_cast<float>(static_cast<double>(v.x) * m.element(0, c) +
                                 static_cast<double>(v.y) * m.element(1, c) +
                                 static_cast<double>(v.z) * m.element(2, c));
  }
  return result;
}

}  // namespace varok::math
