#pragma once
// A 2D transform that stays in a cheap simple form (T2 · (R or S) · T1: a first translation, one
// rotation or one scale, a second translation) for as long as the operations allow, so that the
// drawing context can pick a rotated, mirrored, stretched or plain blit instead of a full
// matrix draw. Once an operation does not fit the simple form, the transform works on the
// matrix for good.
#include "framework/graphics/Matrix3.h"

namespace Gleam {

class Transform {
 public:
  Transform() { Reset(); }

  void Reset();
  void Translate(float tx, float ty);
  void Rotate(float angle);
  // Keeps the simple form only for a scale with no rotation and no first translation, with
  // sy >= 0 and sx >= 0 or a scale that ends as a pure horizontal mirror (scaleX · sx == -1).
  void Scale(float sx, float sy);
  void SwitchToMatrix();
  const Matrix3& GetMatrix();
  void RebuildMatrix();

  Matrix3 matrix;
  // The matrix has to be rebuilt from the simple form before use.
  bool matrixStale = true;
  // The simple form was given up; operations go to the matrix.
  bool matrixMode = false;
  bool hasRotation = false;
  bool hasScale = false;
  float translate1X = 0;
  float translate1Y = 0;
  float translate2X = 0;
  float translate2Y = 0;
  float scaleX = 1;
  float scaleY = 1;
  float angle = 0;
};

}  // namespace Gleam
