#pragma once
// The 4x4 float matrix and 4-vector of the 3D animations. Row-vector conventions:
// a point is the row (x, y, z, 1) times the matrix, the translation sits in elements 12 to 14, and
// A * B applies A first and then B.
#include <cstddef>

#include "src/varok/math/Vector.h"

namespace varok::math {

class Matrix3;
class Matrix4;

template <typename T = float>
struct Vector4 {
  T x{};
  T y{};
  T z{};
  T w{};

  constexpr void set(T nx, T ny, T nz, T nw) {
    x = nx;
    y = ny;
    z = nz;
    w = nw;
  }
  // (x, y, z, 1): a point, or a uniform scale (s, s, s) as the scaling (s, s, s, 1).
  static constexpr Vector4 from_point(T px, T py, T pz) { return {px, py, pz, T(1)}; }
  static constexpr Vector4 from_point(const Vector3& p) { return {p.x, p.y, p.z, T(1)}; }

  // Receiver = receiver * m (defined for float below).
  void transform(const Matrix4& m);

  friend constexpr bool operator==(const Vector4&, const Vector4&) = default;
};

class Matrix4 {
 public:
  // The identity.
  Matrix4();
  // Sixteen floats in row-major order: element 4 * row + column.
  Matrix4(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7, float e8,
          float e9, float e10, float e11, float e12, float e13, float e14, float e15);

  static Matrix4 identity();
  void set_identity();
  void set(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7, float e8,
           float e9, float e10, float e11, float e12, float e13, float e14, float e15);
  void copy(const Matrix4& other) { *this = other; }
  // The diagonal matrix of the four factors.
  void set_scaling(const Vector4<float>& factors);

  float operator[](std::size_t index) const { return m_elements[index]; }
  float& operator[](std::size_t index) { return m_elements[index]; }
  float element(int row, int column) const { return m_elements[4 * row + column]; }
  void set_element(int row, int column, float value) { m_elements[4 * row + column] = value; }
  const float* data() const { return m_elements; }

  // Receiver = receiver * b; partial sums in double, safe when b is the receiver itself.
  void multiply(const Matrix4& b);
  static Matrix4 product(const Matrix4& a, const Matrix4& b);
  // Receiver = receiver * T, T the translation by t: the translation acts after the receiver.
  void translate_by(const Vector3& t);
  // Receiver = receiver * diag(s): column c of every row times s's c-th factor.
  void scale_by(const Vector4<float>& s);
  // Receiver = receiver * R4, R4 having r as its upper-left block. The translation
  // row takes part, so a translation already in the receiver is rotated too.
  void multiply_block(const Matrix3& r);

  // Exact comparison with the identity, no tolerance (-0.0 counts as 0).
  bool is_identity() const;
  // Column by column through the LU factors; a singular matrix gives huge or non-finite elements
  // instead of an error.
  Matrix4 inverse() const;

  friend bool operator==(const Matrix4&, const Matrix4&) = default;

 private:
  float m_elements[16];
};

// v times the upper-left 3x3 part: a direction turned (and scaled) without the translation.
Vector3 rotated(const Vector3& v, const Matrix4& m);
// v plus the translation (elements 12 to 14).
Vector3 translated(const Vector3& v, const Matrix4& m);
// The full point transform: rotated plus translation.
Vector3 transformed(const Vector3& v, const Matrix4& m);
// The same in place on a point.
void transform(Vector3& point, const Matrix4& m);

// Crout's LU factors of the matrix in place, rows scaled implicitly and pivoted partially (the
// later row wins a tie); `permutation[i]` is the row swapped with row i. A zero pivot becomes
// 1e-20 so that the solve goes on.
void lu_decompose(Matrix4& a, int permutation[4]);
// Solves lu * x = b for the factors of lu_decompose; b becomes x.
void lu_solve(const Matrix4& lu, const int permutation[4], float b[4]);

template <>
void Vector4<float>::transform(const Matrix4& m);

}  // namespace varok::math
