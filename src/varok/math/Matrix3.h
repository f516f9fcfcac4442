#pragma once
// The 3x3 float matrix of rotations in 3D, row-major and acting on row vectors like
// Matrix4, into which it is folded with Matrix4::multiply_block.
#include <cstddef>

#include "src/varok/math/Vector.h"

namespace varok::math {

class Matrix3 {
 public:
  // The identity.
  Matrix3();
  // Nine floats in row-major order: element 3 * row + column.
  Matrix3(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7, float e8);

  static Matrix3 identity();
  void set_identity();
  void set(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
           float e8);

  // The rotation about the axis by the angle in radians, counterclockwise when the axis points at
  // the viewer (right-hand rule). The axis is normalised first; the zero axis gives the identity.
  static Matrix3 rotation(const Vector3& axis, float angle);

  float operator[](std::size_t index) const { return m_elements[index]; }
  float& operator[](std::size_t index) { return m_elements[index]; }
  float element(int row, int column) const { return m_elements[3 * row + column]; }
  void set_element(int row, int column, float value) { m_elements[3 * row + column] = value; }

  friend bool operator==(const Matrix3&, const Matrix3&) = default;

 private:
  float m_elements[9];
};

// The row vector v times the matrix.
Vector3 rotated(const Vector3& v, const Matrix3& m);

}  // namespace varok::math
