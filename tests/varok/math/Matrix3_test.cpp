/*
 * Checks the 3 x 3 matrix, its rotations about an axis, and multiplying a 4 x 4 matrix by such a
 * block. Vectors are rows multiplied from the left, so a chain of operations acts in the order in
 * which it is written. Results that went through sine and cosine are mostly compared within a
 * tolerance; the remaining checks ask for exact equality.
 */
#include "src/varok/math/Matrix3.h"

#include <gtest/gtest.h>

#include <numbers>

#include "src/varok/math/Matrix4.h"

namespace varok::math {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// The float value of pi is not exact, so a quarter turn leaves tiny remainders where the ideal
// result is 0.
void expect_near(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6f);
  EXPECT_NEAR(actual.y, expected.y, 1e-6f);
  EXPECT_NEAR(actual.z, expected.z, 1e-6f);
}

TEST(Matrix3, Layout) {
  const Matrix3 id;
  EXPECT_EQ(id, Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
  EXPECT_EQ(Matrix3::identity(), id);
  Matrix3 m;
  m.set(0, 1, 2, 3, 4, 5, 6, 7, 8);
  // Elements are stored row by row: element (r, c) has index 3 * r + c, so (2, 1) is index 7 and
  // (1, 2) is index 5.
  EXPECT_EQ(m.element(2, 1), 7.0f);
  m.set_element(1, 2, 9.0f);
  EXPECT_EQ(m[5], 9.0f);
}

TEST(Matrix3, RotationsTurnRowVectorsByTheRightHandRule) {
  struct Case {
    const char* name;
    Vector3 axis;
    Vector3 v;
    Vector3 expected;
  };
  const Case cases[] = {
      {"x to y about z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {"y to -x about z", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
      {"y to z about x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {"z to x about y", {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {"about -z turns the other way", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}},
      {"the axis itself stays", {0, 0, 1}, {0, 0, 2}, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_near(rotated(c.v, Matrix3::rotation(c.axis, kHalfPi)), c.expected);
  }
  // A third of a turn about (1, 1, 1) cycles the axes.
  expect_near(rotated({1, 0, 0}, Matrix3::rotation({1, 1, 1}, 2 * std::numbers::pi_v<float> / 3)),
              {0, 1, 0});
}

TEST(Matrix3, AxisIsNormalisedFirst) {
  // Lengths 5 and 0.25 are exact in float and normalise to exactly 1, so the results can be
  // compared without a tolerance.
  EXPECT_EQ((Matrix3::rotation({0, 0, 5}, 0.7f)), (Matrix3::rotation({0, 0, 1}, 0.7f)));
  EXPECT_EQ((Matrix3::rotation({0, 0.25f, 0}, -1.3f)), (Matrix3::rotation({0, 1, 0}, -1.3f)));
}

TEST(Matrix3, ZeroAxisGivesTheIdentity) {
  // A zero axis has no direction, and dividing by its length would give NaN; the result has to be
  // the identity whatever the angle in this list.
  for (float angle : {0.0f, 0.5f, kHalfPi, -3.0f, 100.0f}) {
    SCOPED_TRACE(angle);
    EXPECT_EQ((Matrix3::rotation({0, 0, 0}, angle)), Matrix3::identity());
  }
}

TEST(Matrix3, ZeroAngleGivesTheIdentity) {
  EXPECT_EQ((Matrix3::rotation({1, 2, 3}, 0.0f)), Matrix3::identity());
}

TEST(Matrix4MultiplyBlock, IdentityLeavesTheMatrixUnchanged) {
  const Matrix4 m(1.5f, -2, 3, 0.25f, 4, 5.5f, -6, 0, 7, 8, 9.75f, -1, 10, -11, 12, 1);
  Matrix4 copy = m;
  copy.multiply_block(Matrix3::identity());
  EXPECT_EQ(copy, m);
}

TEST(Matrix4MultiplyBlock, RotatesTheTranslationToo) {
  Matrix4 m;
  m.translate_by({1, 0, 0});
  m.multiply_block(Matrix3::rotation({0, 0, 1}, kHalfPi));
  expect_near(translated({0, 0, 0}, m), {0, 1, 0});
  expect_near(transformed({1, 0, 0}, m), {0, 2, 0});  // moved to (2, 0, 0), then turned
  // The block acts on columns 0 to 2 only, so the last column must keep its exact values.
  for (int r = 0; r < 3; ++r) EXPECT_EQ(m.element(r, 3), 0.0f);
  EXPECT_EQ(m.element(3, 3), 1.0f);
}

TEST(Matrix4MultiplyBlock, EqualsTheFullProductWithTheEmbeddedBlock) {
  const Matrix3 r = Matrix3::rotation({1, -2, 0.5f}, 0.8f);
  const Matrix4 r4(r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, 0, 0, 0, 1);
  // The last column holds 0.25 and -1, so a version that reset it to 0, 0, 0, 1 would fail here.
  Matrix4 m(1.5f, -2, 3, 0.25f, 4, 5.5f, -6, 0, 7, 8, 9.75f, -1, 10, -11, 12, 1);
  const Matrix4 expected = Matrix4::product(m, r4);
  m.multiply_block(r);
  EXPECT_EQ(m, expected);
}

TEST(Matrix4MultiplyBlock, ScaleRotationTranslationActInThatOrder) {
  // The controllers' chain: scale, then rotation, then position.
  Matrix4 m;
  m.scale_by({2, 2, 2, 1});
  m.multiply_block(Matrix3::rotation({0, 0, 1}, kHalfPi));
  m.translate_by({10, 0, 0});
  // The point goes to (2, 0, 0) by the scale, to (0, 2, 0) by the turn and to (10, 2, 0) by the
  // move.
  expect_near(transformed({1, 0, 0}, m), {10, 2, 0});
}

}  // namespace
}  // namespace varok::math
