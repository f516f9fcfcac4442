/*
 * Checks when Transform keeps its simple form of separate values, when it falls back to a general
 * matrix, and that points map correctly in both. The simple form holds a first translation, an
 * angle or a scale, and a second translation, in fields the tests read directly. A call that does
 * not fit turns matrixMode on. Tests chain calls on a fresh transform, check the flag and fields,
 * then send a point through GetMatrix, where the operations act in call order.
 */
#include "framework/graphics/Transform.h"

#include <gtest/gtest.h>

#include <numbers>

using Gleam::Transform;
using Gleam::Vector2;

namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2;

void ExpectMaps(Transform& t, Vector2 from, float x, float y) {
  const Vector2 to = t.GetMatrix().TransformPoint(from);
  EXPECT_NEAR(to.x, x, 1e-5f);
  EXPECT_NEAR(to.y, y, 1e-5f);
}

}  // namespace

TEST(Transform, NewTransformIsSimpleIdentity) {
  Transform t;
  EXPECT_FALSE(t.matrixMode);
  EXPECT_FALSE(t.hasRotation);
  EXPECT_FALSE(t.hasScale);
  EXPECT_EQ(t.scaleX, 1);
  EXPECT_EQ(t.scaleY, 1);
  ExpectMaps(t, {7, 8}, 7, 8);
}

TEST(Transform, TranslationBeforeAndAfterARotationStaySimple) {
  Transform t;
  t.Translate(5, 0);
  t.Rotate(kQuarterTurn);
  EXPECT_FALSE(t.matrixMode);
  EXPECT_EQ(t.translate1X, 5);
  EXPECT_EQ(t.angle, kQuarterTurn);
  t.Translate(1, 2);
  EXPECT_FALSE(t.matrixMode);
  EXPECT_EQ(t.translate1X, 5);
  EXPECT_EQ(t.translate2X, 1);
  EXPECT_EQ(t.translate2Y, 2);
  // (0, 0) -> (5, 0) -> turned up to (0, -5) -> (1, -3).
  ExpectMaps(t, {0, 0}, 1, -3);
}

TEST(Transform, AnglesAddUpInTheSimpleForm) {
  Transform t;
  t.Rotate(0.25f);
  t.Rotate(0.5f);
  EXPECT_FALSE(t.matrixMode);
  EXPECT_FLOAT_EQ(t.angle, 0.75f);
}

TEST(Transform, OneHorizontalMirrorStaysSimpleTwoDoNot) {
  Transform t;
  t.Scale(-1, 1);
  EXPECT_FALSE(t.matrixMode);
  EXPECT_TRUE(t.hasScale);
  EXPECT_EQ(t.scaleX, -1);
  t.Scale(-1, 1);
  // Two mirrors multiply to a scale of 1 and map (3, 4) to itself, yet the second one still
  // switches to matrix mode.
  EXPECT_TRUE(t.matrixMode);
  // The matrix still does both mirrors.
  ExpectMaps(t, {3, 4}, 3, 4);
}

TEST(Transform, ScaleLeavesTheSimpleFormWhenItCannotHoldIt) {
  struct Case {
    const char* name;
    void (*build)(Transform&);
    Vector2 from;
    float x, y;
  } cases[] = {
      {"after a first translation", [](Transform& t) { t.Translate(3, 4); t.Scale(2, 2); }, {1, 1}, 8, 10},
      {"after a rotation", [](Transform& t) { t.Rotate(kQuarterTurn); t.Scale(2, 1); }, {1, 0}, 0, -1},
      {"with a negative y", [](Transform& t) { t.Scale(1, -1); }, {1, 1}, 1, -1},
      {"with a negative x that is no mirror", [](Transform& t) { t.Scale(-2, 1); }, {1, 1}, -2, 1},
  };
  // The rotation case depends on order: (1, 0) turns to (0, -1), which doubling x leaves alone.
  // Scaling first would give (0, -2).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Transform t;
    c.build(t);
    EXPECT_TRUE(t.matrixMode);
    ExpectMaps(t, c.from, c.x, c.y);
  }
}

TEST(Transform, RotationAfterAScaleLeavesTheSimpleForm) {
  Transform t;
  t.Scale(2, 2);
  t.Rotate(kQuarterTurn);
  EXPECT_TRUE(t.matrixMode);
  ExpectMaps(t, {1, 0}, 0, -2);
}

TEST(Transform, ScaleThenTranslateGoesToTheSecondTranslation) {
  Transform t;
  t.Scale(2, 3);
  t.Translate(1, 1);
  EXPECT_FALSE(t.matrixMode);
  EXPECT_EQ(t.translate1X, 0);
  EXPECT_EQ(t.translate2X, 1);
  // (1, 1) -> (2, 3) -> (3, 4): the later translation is not scaled.
  ExpectMaps(t, {1, 1}, 3, 4);
}

TEST(Transform, MatrixModeKeepsApplyingAfterwards) {
  Transform t;
  t.Translate(3, 4);
  t.Scale(2, 2);
  t.Translate(1, 0);
  t.Rotate(kQuarterTurn);
  // (1, 1) -> (4, 5) -> (8, 10) -> (9, 10) -> (10, -9).
  ExpectMaps(t, {1, 1}, 10, -9);
}

TEST(Transform, ResetReturnsToTheSimpleIdentity) {
  Transform t;
  t.Translate(3, 4);
  t.Scale(2, 2);
  t.Reset();
  EXPECT_FALSE(t.matrixMode);
  // Read before ExpectMaps calls GetMatrix. A matrix left from the earlier calls would map (1, 1)
  // to (8, 10).
  EXPECT_TRUE(t.matrixStale);
  ExpectMaps(t, {1, 1}, 1, 1);
}
