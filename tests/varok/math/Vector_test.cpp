/*
 * Checks the point and vector types of varok::math: their operators, lengths and angles, then lerp
 * and the conversions between integer points and float vectors. Inputs are mostly chosen so that
 * the results are exact in float and can be compared with EXPECT_EQ. Where rounding or the fast
 * inverse square root enters, the test allows a tolerance instead.
 */
#include "src/varok/math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace varok::math {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(Point2, Arithmetic) {
  Point2<int> p{3, 4};
  EXPECT_EQ((p + Point2<int>{1, 2}), (Point2<int>{4, 6}));
  EXPECT_EQ((p - Point2<int>{1, 2}), (Point2<int>{2, 2}));
  EXPECT_EQ(p.length_squared(), 25);
  EXPECT_EQ((p.dot({2, -1})), 2);
  p += {1, 1};
  EXPECT_EQ(p, (Point2<int>{4, 5}));
  EXPECT_NE(p, (Point2<int>{4, 6}));
  EXPECT_EQ((Point2<float>{0.5f, 1.5f}).length_squared(), 2.5f);
}

TEST(Vector2, Arithmetic) {
  Vector2<float> v{3.0f, 4.0f};
  EXPECT_EQ(v.length_squared(), 25.0f);
  EXPECT_EQ(v.length(), 5.0f);
  EXPECT_EQ(v.normalized(), (Vector2<float>{0.6f, 0.8f}));
  EXPECT_EQ(v * 2.0f, (Vector2<float>{6.0f, 8.0f}));
  EXPECT_EQ(2.0f * v, (Vector2<float>{6.0f, 8.0f}));
  EXPECT_EQ(v / 2.0f, (Vector2<float>{1.5f, 2.0f}));
  EXPECT_EQ((v + Vector2<float>{1, 1}), (Vector2<float>{4, 5}));
  EXPECT_EQ((v - Vector2<float>{1, 1}), (Vector2<float>{2, 3}));
  EXPECT_EQ((v.dot({1.0f, -1.0f})), -1.0f);
  v *= 3.0f;
  EXPECT_EQ(v, (Vector2<float>{9, 12}));
  v /= 3.0f;
  EXPECT_EQ(v, (Vector2<float>{3, 4}));
  // Our choice: a zero vector normalises to itself rather than to NaNs.
  EXPECT_EQ((Vector2<float>{}).normalized(), (Vector2<float>{}));
}

TEST(Vector2, NegatedTurnsBothComponents) {
  EXPECT_EQ(vector2f_negated({3.5f, -2.0f}), (Vector2<float>{-3.5f, 2.0f}));
  EXPECT_EQ(vector2f_negated({0.0f, 7.0f}), (Vector2<float>{-0.0f, -7.0f}));
}

TEST(Vector2, Angles) {
  struct Case {
    Vector2<float> v;
    float expected;
  };
  // The angle is signed and measured from the x axis: {0, -1} gives -pi/2, not 3 pi/2, and {-1, 0}
  // gives +pi.
  const Case cases[] = {
      {{1, 0}, 0.0f}, {{0, 1}, kPi / 2}, {{-1, 0}, kPi}, {{0, -1}, -kPi / 2}, {{1, 1}, kPi / 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_FLOAT_EQ(c.v.angle_to(), c.expected);
  }

  // Between two vectors: unsigned, from 0 to pi, lengths do not matter (within the fast inverse
  // square root's error).
  EXPECT_NEAR((Vector2<float>{2, 0}).angle_to({0, 5}), kPi / 2, 1e-4f);
  // The same pair swapped gives the same angle, so the order of the two vectors carries no sign.
  EXPECT_NEAR((Vector2<float>{0, 5}).angle_to({2, 0}), kPi / 2, 1e-4f);
  // acos is steep near -1, hence the wide tolerance: a cosine of -0.998 instead of -1 already puts
  // the angle about 0.063 short of pi. At a right angle the cosine is 0 and a scale error leaves
  // it 0, so 1e-4 is enough there.
  EXPECT_NEAR((Vector2<float>{1, 0}).angle_to({-3, 0}), kPi, 0.1f);
  EXPECT_NEAR((Vector2<float>{1, 1}).angle_to({1, 0}), kPi / 4, 3e-3f);
  // For equal directions the cosine must not round above 1, where acos returns NaN.
  EXPECT_FALSE(std::isnan((Vector2<float>{1, 0}).angle_to({1, 0})));

  Vector2<float> r{1, 0};
  // A positive angle turns +x towards +y. kPi is itself rounded, so x comes out near 0 rather than
  // exactly 0.
  r.rotate(kPi / 2);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
}

TEST(Vector3, Arithmetic) {
  Vector3 v;
  v.set(1, 2, 2);
  EXPECT_EQ(v.length(), 3.0f);
  const Vector3 n = v.normalized();
  EXPECT_FLOAT_EQ(n.x, 1.0f / 3);
  EXPECT_FLOAT_EQ(n.z, 2.0f / 3);
  EXPECT_EQ((v + Vector3{1, 1, 1}), (Vector3{2, 3, 3}));
  EXPECT_EQ((v - Vector3{1, 1, 1}), (Vector3{0, 1, 1}));
  EXPECT_EQ(v * 2.0f, (Vector3{2, 4, 4}));
  Vector3 copy = v;
  copy *= 0.5f;
  EXPECT_EQ(copy, (Vector3{0.5f, 1, 1}));
  // v still holds its first values, so neither the binary operators nor the *= on the copy wrote
  // to it.
  EXPECT_EQ(v, (Vector3{1, 2, 2}));
  EXPECT_EQ((Vector3{}.normalized()), (Vector3{}));
}

TEST(Lerp, Vectors) {
  EXPECT_EQ((lerp(Vector2<float>{0, 10}, Vector2<float>{10, 20}, 0.5f)), (Vector2<float>{5, 15}));
  EXPECT_EQ((lerp(Vector2<float>{1, 2}, Vector2<float>{3, 4}, 0.0f)), (Vector2<float>{1, 2}));
  EXPECT_EQ((lerp(Vector2<float>{1, 2}, Vector2<float>{3, 4}, 1.0f)), (Vector2<float>{3, 4}));
  EXPECT_EQ((lerp(Vector3{0, 0, 0}, Vector3{2, 4, 8}, 0.25f)), (Vector3{0.5f, 1, 2}));
}

TEST(Lerp, Unsigned) {
  struct Case {
    uint32_t a, b;
    float t;
    uint32_t expected;
  };
  // In the wrapping rows b - a is 2^32 - 10 = 4294967286. At t = 1 adding it to 20 wraps round to
  // 10; at t = 0.5 half of it, 2147483643, is added. That half needs 31 significant bits and a
  // float holds 24, so the scaling cannot be done in float.
  const Case cases[] = {
      {0, 100, 0.5f, 50},
      {10, 20, 0.0f, 10},
      {10, 20, 1.0f, 20},
      {0, 3, 0.5f, 1},  // 1.5 truncated
      {0, 0xFFFFFFFFu, 1.0f, 0xFFFFFFFFu},
      {0xFF000000u, 0xFFFFFFFFu, 0.5f, 0xFF7FFFFFu},  // 0xFF000000 + 0x7FFFFF.8, truncated
      // b < a: the difference wraps, so only the ends come out as a and b.
      {20, 10, 0.0f, 20},
      {20, 10, 1.0f, 10},
      {20, 10, 0.5f, 20u + 2147483643u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
    EXPECT_EQ(lerp(c.a, c.b, c.t), c.expected);
  }
}

TEST(Conversions, IntPointToFloatAndBackTruncatesTowardZero) {
  EXPECT_EQ((to_vector(Point2<int>{-3, 7})), (Vector2<float>{-3.0f, 7.0f}));
  struct Case {
    Vector2<float> v;
    Point2<int> expected;
  };
  // The rows tell truncation from the other roundings: floor would turn -2.7 into -3 and -0.5 into
  // -1, and rounding to nearest would turn 1.999 into 2.
  const Case cases[] = {
      {{2.7f, -2.7f}, {2, -2}}, {{-0.5f, 0.5f}, {0, 0}}, {{-1.0f, 1.999f}, {-1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y);
    EXPECT_EQ(to_point(c.v), c.expected);
  }
}

}  // namespace
}  // namespace varok::math
