/*
 * Pins down the conventions that users of Matrix3 rely on, by building small matrices and checking
 * where they send a point. Operations act in the order they are called, while a product runs its
 * right factor first. The expected values are worked out by hand so that a swapped order gives
 * different numbers.
 */
#include "framework/graphics/Matrix3.h"

#include <gtest/gtest.h>

#include <numbers>

using Gleam::Matrix3;
using Gleam::Vector2;
using Gleam::Vector3;

namespace {

void ExpectPoint(const Vector2& p, float x, float y) {
  EXPECT_NEAR(p.x, x, 1e-5f);
  EXPECT_NEAR(p.y, y, 1e-5f);
}

}  // namespace

TEST(Matrix3, NewMatrixIsIdentity) {
  Matrix3 m;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(m.m[r][c], r == c ? 1.0f : 0.0f);
    }
  }
  ExpectPoint(m.TransformPoint({3, -4}), 3, -4);
}

TEST(Matrix3, PositiveAngleTurnsCounterClockwiseOnScreen) {
  // y grows downwards: a point right of the origin goes up, above the origin goes right.
  Matrix3 m;
  // Pi / 2 has no exact float, so a turned coordinate may miss 0 slightly; the tolerance in
  // ExpectPoint absorbs that.
  m.Rotate(std::numbers::pi_v<float> / 2);
  ExpectPoint(m.TransformPoint({1, 0}), 0, -1);
  ExpectPoint(m.TransformPoint({0, -1}), -1, 0);
}

TEST(Matrix3, EachOperationActsAfterTheOthers) {
  Matrix3 translateThenScale;
  translateThenScale.Translate(5, 0);
  translateThenScale.Scale(2, 3);
  // (1 + 5) * 2 = 12, whereas the reverse order below gives 1 * 2 + 5 = 7.
  ExpectPoint(translateThenScale.TransformPoint({1, 1}), 12, 3);

  Matrix3 scaleThenTranslate;
  scaleThenTranslate.Scale(2, 3);
  scaleThenTranslate.Translate(5, 0);
  ExpectPoint(scaleThenTranslate.TransformPoint({1, 1}), 7, 3);
}

TEST(Matrix3, ProductAppliesTheRightFactorFirst) {
  Matrix3 translate;
  translate.Translate(1, 2);
  Matrix3 scale;
  scale.Scale(2, 3);
  ExpectPoint((translate * scale).TransformPoint({1, 1}), 3, 5);
  // Translated first, (1, 1) becomes (2, 3), which scales to (4, 9).
  ExpectPoint((scale * translate).TransformPoint({1, 1}), 4, 9);
}

TEST(Matrix3, ProductSumsInExtendedPrecision) {
  // In float, 1e8 + 1 is 1e8 again and the sum would come out 0.
  Matrix3 a;
  a.m[0][0] = 1e8f;
  a.m[0][1] = 1;
  a.m[0][2] = -1e8f;
  // The loop writes all nine elements, so nothing here depends on what the constructor leaves when
  // given false.
  Matrix3 ones(false);
  for (auto& row : ones.m) {
    for (float& element : row) {
      element = 1;
    }
  }
  EXPECT_EQ((a * ones).m[0][0], 1.0f);
}

TEST(Matrix3, VectorTakesTheTranslationByItsZ) {
  Matrix3 m;
  m.Translate(5, 6);
  const Vector3 direction = m.TransformVector({1, 2, 0});
  EXPECT_EQ(direction.x, 1);
  EXPECT_EQ(direction.y, 2);
  EXPECT_EQ(direction.z, 0);
  const Vector3 point = m.TransformVector({1, 2, 1});
  EXPECT_EQ(point.x, 6);
  EXPECT_EQ(point.y, 8);
  EXPECT_EQ(point.z, 1);
}
