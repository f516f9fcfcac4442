#pragma once
// A 3x3 float matrix for 2D drawing. It works on column vectors: (x, y) maps to
// (m00·x + m01·y + m02, m10·x + m11·y + m12), so the translation sits in the last column.
// Every Translate, Rotate and Scale acts after what the matrix already does.

namespace Gleam {

struct Vector2 {
  float x = 0;
  float y = 0;
};

struct Vector3 {
  float x = 0;
  float y = 0;
  float z = 0;
};

class Matrix3 {
 public:
  Matrix3() { SetIdentity(); }
  // false leaves the elements unset, for a matrix that is about to be overwritten.
  explicit Matrix3(bool identity) {
    if (identity) {
      SetIdentity();
    }
  }

  void SetIdentity();

  // Sums are accumulated in extended precision and rounded to float once per element.
  Matrix3 operator*(const Matrix3& other) const;

  Vector2 TransformPoint(const Vector2& point) const;
  Vector3 TransformVector(const Vector3& v) const;

  void Translate(float tx, float ty);
  // Radians. The y axis points down the screen, so a positive angle turns the picture
  // counter-clockwise as the user sees it.
  void Rotate(float angle);
  void Scale(float sx, float sy);

  // m[r][c]: row r, column c, stored row by row.
  float m[3][3];
};

}  // namespace Gleam
