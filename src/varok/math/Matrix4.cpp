/*
 * Composes, inverts and applies 4x4 transforms. The in-place updates append a transform on the
 * right, so a point meets them in the order of the calls; translate_by, scale_by and
 * multiply_block are shortcuts for a full product that touch only the affected columns. inverse()
 * factors a copy once with lu_decompose and then runs lu_solve for each column. The factors and
 * the permutation belong together, since the solve has to repeat the same row swaps.
 */
#include "src/varok/math/Matrix4.h"

#include <algorithm>
#include <cmath>

#include "src/varok/math/Matrix3.h"

namespace varok::math {

// Sums run in double and each finished component is rounded to float once, so that products
// come out the same on every compiler and keep the precision of extended-precision arithmetic.

Matrix4::Matrix4() { set_identity(); }

Matrix4::Matrix4(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
                 float e8, float e9, float e10, float e11, float e12, float e13, float e14,
                 float e15)
    : m_elements{e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15} {}

Matrix4 Matrix4::identity() { return Matrix4(); }

void Matrix4::set_identity() {
  // The diagonal elements are 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; ++i) m_elements[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix4::set(float e0, float e1, float e2, float e3, float e4, float e5, float e6, float e7,
                  float e8, float e9, float e10, float e11, float e12, float e13, float e14,
                  float e15) {
  *this = Matrix4(e0, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, e13, e14, e15);
}

// Replaces the whole matrix, unlike scale_by, which adds a scaling to what is already there.
void Matrix4::set_scaling(const Vector4<float>& factors) {
  set(factors.x, 0, 0, 0, 0, factors.y, 0, 0, 0, 0, factors.z, 0, 0, 0, 0, factors.w);
}

// The order matters: a scaling by 2 times a translation by (5, 0, 0) takes (1, 0, 0) to (7, 0, 0),
// while the swapped operands take it to (12, 0, 0).
Matrix4 Matrix4::product(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k) {
        sum += static_cast<double>(a.m_elements[4 * r + k]) *
               static_cast<double>(b.m_elements[4 * k + c]);
      }
      result.m_elements[4 * r + c] = static_cast<float>(sum);
    }
  }
  return result;
}

// product() reads both operands completely before the result is assigned, so b may be *this.
void Matrix4::multiply(const Matrix4& b) { *this = product(*this, b); }

void Matrix4::translate_by(const Vector3& t) {
  for (int r = 0; r < 4; ++r) {
    float* row = m_elements + 4 * r;
    // In a matrix whose last column is (0, 0, 0, 1) only the translation row has w = 1, so t is
    // simply added to elements 12 to 14 and the other rows stay unchanged.
    const double w = row[3];
    row[0] = static_cast<float>(row[0] + w * t.x);
    row[1] = static_cast<float>(row[1] + w * t.y);
    row[2] = static_cast<float>(row[2] + w * t.z);
  }
}

void Matrix4::scale_by(const Vector4<float>& s) {
  for (int r = 0; r < 4; ++r) {
    float* row = m_elements + 4 * r;
    row[0] *= s.x;
    row[1] *= s.y;
    row[2] *= s.z;
    row[3] *= s.w;
  }
}

void Matrix4::multiply_block(const Matrix3& block) {
  for (int r = 0; r < 4; ++r) {
    float* row = m_elements + 4 * r;
    const double m0 = row[0], m1 = row[1], m2 = row[2];  // the row as it was, before any store
    for (int c = 0; c < 3; ++c) {
      row[c] = static_cast<float>(m0 * block.element(0, c) + m1 * block.element(1, c) +
                                  m2 * block.element(2, c));
    }
  }
}

bool Matrix4::is_identity() const { return *this == Matrix4(); }

Matrix4 Matrix4::inverse() const {
  // The factors overwrite their input, so the work is done on a copy.
  Matrix4 lu = *this;
  int permutation[4];
  lu_decompose(lu, permutation);
  Matrix4 result;
  for (int column = 0; column < 4; ++column) {
    // Solving for the unit vector of a column yields that column of the inverse.
    float b[4] = {0, 0, 0, 0};
    b[column] = 1;
    lu_solve(lu, permutation, b);
    for (int row = 0; row < 4; ++row) result.set_element(row, column, b[row]);
  }
  return result;
}

// On return the upper factor stands on and above the diagonal and the multipliers of the lower one
// below it; the lower factor's diagonal of ones is implied and not stored.
void lu_decompose(Matrix4& a, int permutation[4]) {
  float scale[4];
  for (int i = 0; i < 4; ++i) {
    float big = 0;
    for (int j = 0; j < 4; ++j) big = std::max(big, std::fabs(a.element(i, j)));
    // A zero row has no scale; 1 keeps the products finite and the 1e-20 pivot takes over.
    scale[i] = big == 0 ? 1.0f : 1.0f / big;
  }
  for (int j = 0; j < 4; ++j) {
    // Elements above the diagonal are final after this step, as they need only earlier rows of
    // this column and earlier columns.
    for (int i = 0; i < j; ++i) {
      float sum = a.element(i, j);
      for (int k = 0; k < i; ++k) sum -= a.element(i, k) * a.element(k, j);
      a.set_element(i, j, sum);
    }
    float big = 0;
    // Starting at j keeps the index valid even when no weight passes the comparison, as with NaN
    // elements.
    int pivot = j;
    for (int i = j; i < 4; ++i) {
      float sum = a.element(i, j);
      for (int k = 0; k < j; ++k) sum -= a.element(i, k) * a.element(k, j);
      a.set_element(i, j, sum);
      // Weights are relative to the largest element of the original row. For rows (1, 100, 0, 0)
      // and (1, 1, 0, 0) the scales are 0.01 and 1, so the second row is the better pivot although
      // both first elements are 1.
      const float weight = scale[i] * std::fabs(sum);
      if (weight >= big) {
        big = weight;
        pivot = i;
      }
    }
    if (pivot != j) {
      // Whole rows are swapped, the multipliers already found included, so that the factors stay
      // those of one consistently reordered matrix.
      for (int k = 0; k < 4; ++k) {
        const float t = a.element(pivot, k);
        a.set_element(pivot, k, a.element(j, k));
        a.set_element(j, k, t);
      }
      // The row moved down takes its scale along; row j is finished, so its own scale is not
      // needed again.
      scale[pivot] = scale[j];
    }
    permutation[j] = pivot;
    // This also covers the last column, where no multipliers follow but lu_solve still divides by
    // the pivot.
    if (a.element(j, j) == 0) a.set_element(j, j, 1e-20f);
    const float inverse_pivot = 1.0f / a.element(j, j);
    for (int i = j + 1; i < 4; ++i) a.set_element(i, j, a.element(i, j) * inverse_pivot);
  }
}

void lu_solve(const Matrix4& lu, const int permutation[4], float b[4]) {
  // Index of the first non-zero right-hand value, or -1 so far. Leading zeros contribute nothing,
  // so their products are skipped: for b = (0, 0, 1, 0) without swaps the first subtraction
  // happens in row 3.
  int first = -1;
  for (int i = 0; i < 4; ++i) {
    // The swaps are replayed one by one in the order of the decomposition, mixed with the forward
    // substitution. No division is needed here because the lower factor has ones on its diagonal.
    const int p = permutation[i];
    float sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= lu.element(i, j) * b[j];
    } else if (sum != 0) {
      first = i;
    }
    b[i] = sum;
  }
  // Back substitution runs upwards, as each row needs the unknowns after it, which b already
  // holds.
  for (int i = 3; i >= 0; --i) {
    float sum = b[i];
    for (int j = i + 1; j < 4; ++j) sum -= lu.element(i, j) * b[j];
    b[i] = sum / lu.element(i, i);
  }
}

Vector3 rotated(const Vector3& v, const Matrix4& m) {
  Vector3 result;
  float* out[3] = {&result.x, &result.y, &result.z};
  for (int c = 0; c < 3; ++c) {
    *out[c] = static_cast<float>(static_cast<double>(v.x) * m.element(0, c) +
                                 static_cast<double>(v.y) * m.element(1, c) +
                                 static_cast<double>(v.z) * m.element(2, c));
  }
  return result;
}

Vector3 translated(const Vector3& v, const Matrix4& m) {
  return {v.x + m[12], v.y + m[13], v.z + m[14]};
}

// The point's fourth component is taken as 1, so the translation row is added unweighted, and the
// result's fourth component is not computed.
Vector3 transformed(const Vector3& v, const Matrix4& m) {
  Vector3 result;
  float* out[3] = {&result.x, &result.y, &result.z};
  for (int c = 0; c < 3; ++c) {
    *out[c] = static_cast<float>(static_cast<double>(v.x) * m.element(0, c) +
                                 static_cast<double>(v.y) * m.element(1, c) +
                                 static_cast<double>(v.z) * m.element(2, c) + m.element(3, c));
  }
  return result;
}

void transform(Vector3& point, const Matrix4& m) { point = transformed(point, m); }

template <>
void Vector4<float>::transform(const Matrix4& m) {
  // All four components are read before any is stored, since the receiver is both input and
  // output.
  const double v[4] = {x, y, z, w};
  float out[4];
  for (int c = 0; c < 4; ++c) {
    out[c] = static_cast<float>(v[0] * m.element(0, c) + v[1] * m.element(1, c) +
                                v[2] * m.element(2, c) + v[3] * m.element(3, c));
  }
  set(out[0], out[1], out[2], out[3]);
}

}  // namespace varok::math
