/*
 * Collects translations, rotations and scales in a few numbers and builds the matrix from them
 * only when it is needed. A change marks the matrix stale and GetMatrix rebuilds it; an operation
 * with no place in those numbers goes through SwitchToMatrix, after which later ones change the
 * matrix directly until Reset.
 */
#include "framework/graphics/Transform.h"

namespace Gleam {

void Transform::Reset() {
  matrixStale = true;
  matrixMode = false;
  translate1X = translate1Y = 0;
  translate2X = translate2Y = 0;
  scaleX = scaleY = 1;
  angle = 0;
  hasRotation = hasScale = false;
}

void Transform::Translate(float tx, float ty) {
  if (matrixMode) {
    matrix.Translate(tx, ty);
    return;
  }
  matrixStale = true;
  // Translate(3, 0), Rotate(a), Translate(5, 0) leaves translate1X at 3 and translate2X at 5.
  if (hasRotation || hasScale) {
    translate2X += tx;
    translate2Y += ty;
  } else {
    translate1X += tx;
    translate1Y += ty;
  }
}

void Transform::Rotate(float a) {
  if (matrixMode) {
    matrix.Rotate(a);
    return;
  }
  if (hasScale) {
    SwitchToMatrix();
    matrix.Rotate(a);
    return;
  }
  matrixStale = true;
  hasRotation = true;
  angle += a;
}

void Transform::Scale(float sx, float sy) {
  if (matrixMode) {
    matrix.Scale(sx, sy);
    return;
  }
  // The drawing paths of the simple form know a stretch and one horizontal flip (scaleX == -1),
  // and a scale that lands after a first translation would need T1 on the wrong side.
  const bool simple = !hasRotation && translate1X == 0 && translate1Y == 0 && sy >= 0 &&
                      (sx >= 0 || scaleX * sx == -1.0f);
  if (!simple) {
    SwitchToMatrix();
    matrix.Scale(sx, sy);
    return;
  }
  matrixStale = true;
  hasScale = true;
  scaleX *= sx;
  scaleY *= sy;
}

void Transform::SwitchToMatrix() {
  if (matrixMode) {
    return;
  }
  matrixMode = true;
  RebuildMatrix();
}

const Matrix3& Transform::GetMatrix() {
  RebuildMatrix();
  return matrix;
}

void Transform::RebuildMatrix() {
  // In matrix mode the flag stays false, so the simple fields, no longer updated there, cannot
  // overwrite what the matrix has gathered since.
  if (!matrixStale) {
    return;
  }
  matrixStale = false;
  matrix.SetIdentity();
  matrix.m[0][2] = translate1X;
  matrix.m[1][2] = translate1Y;
  if (hasScale) {
    matrix.m[0][0] = scaleX;
    matrix.m[1][1] = scaleY;
  } else if (hasRotation) {
    matrix.Rotate(angle);
  }
  if (translate2X != 0 || translate2Y != 0) {
    matrix.Translate(translate2X, translate2Y);
  }
}

}  // namespace Gleam

