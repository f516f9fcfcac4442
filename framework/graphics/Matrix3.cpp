/*
 * Builds up 2D transforms by multiplying each new step onto the left of the current matrix, then
 * applies the result to points.
 */
#include "framework/graphics/Matrix3.h"

#include <cmath>

namespace Gleam {

void Matrix3::SetIdentity() {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      m[r][c] = r == c ? 1.0f : 0.0f;
    }
  }
}

Matrix3 Matrix3::operator*(const Matrix3& other) const {
  // The elements can start unset because the loops write all nine.
  Matrix3 result(false);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      long double sum = 0;
      for (int k = 0; k < 3; ++k) {
        sum += static_cast<long double>(m[i][k]) * other.m[k][j];
      }
      result.m[i][j] = static_cast<float>(sum);
    }
  }
  return result;
}

// Treats the point as having z = 1 and ignores the bottom row, so there is no perspective divide.
Vector2 Matrix3::TransformPoint(const Vector2& point) const {
  return {m[0][0] * point.x + m[0][1] * point.y + m[0][2], m[1][0] * point.x + m[1][1] * point.y + m[1][2]};
}

Vector3 Matrix3::TransformVector(const Vector3& v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Order matters: Translate(10, 0) then Scale(2, 2) sends (1, 1) to (22, 2), the reverse to (12,
// 2).
void Matrix3::Translate(float tx, float ty) {
  Matrix3 t;
  t.m[0][2] = tx;
  t.m[1][2] = ty;
  *this = t * *this;
}

void Matrix3::Rotate(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  Matrix3 r;
  // A quarter turn sends (1, 0) to (0, -1), which is up the screen.
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  *this = r * *this;
}

void Matrix3::Scale(float sx, float sy) {
  Matrix3 s;
  s.m[0][0] = sx;
  s.m[1][1] = sy;
  *this = s * *this;
}

}  // namespace Gleam
