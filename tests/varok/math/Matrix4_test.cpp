/*
 * Checks the 4 x 4 matrix with its products, in-place scaling and translation, and the functions
 * that apply it to vectors. Points are row vectors and the translation sits in the last row, so in
 * a product the left factor acts first. The in-place operations multiply from the right, which
 * means they act after what the matrix already does. The inputs are chosen so that results can be
 * compared exactly.
 */
#include "src/varok/math/Matrix4.h"

#include <gtest/gtest.h>

namespace varok::math {
namespace {

// The values are exact in binary, so products can be compared with ==. The last column is not 0,
// 0, 0, 1, which reveals code that takes it for granted.
const Matrix4 kSample(1.5f, -2, 3, 0.25f, 4, 5.5f, -6, 0, 7, 8, 9.75f, -1, 10, -11, 12, 1);

Matrix4 translation(float x, float y, float z) {
  Matrix4 m;
  m.translate_by({x, y, z});
  return m;
}

TEST(Matrix4, Layout) {
  const Matrix4 id = Matrix4::identity();
  // The multiples of 5, that is 0, 5, 10 and 15, are the diagonal.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(id[static_cast<std::size_t>(i)], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  EXPECT_EQ(Matrix4(), id);

  Matrix4 m;
  m.set_element(2, 1, 7.0f);
  // Row by row storage: element (2, 1) has index 4 * 2 + 1 = 9.
  EXPECT_EQ(m[9], 7.0f);
  EXPECT_EQ(m.element(2, 1), 7.0f);
  m.set(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.element(r, c), static_cast<float>(4 * r + c));
  }
  Matrix4 copy;
  copy.copy(kSample);
  EXPECT_EQ(copy, kSample);

  Matrix4 s;
  s.set_scaling({2, 3, 4, 5});
  EXPECT_EQ(s, Matrix4(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5));
}

TEST(Matrix4, IdentityIsNeutralExactly) {
  EXPECT_EQ(Matrix4::product(Matrix4::identity(), kSample), kSample);
  EXPECT_EQ(Matrix4::product(kSample, Matrix4::identity()), kSample);
  Matrix4 m = kSample;
  m.multiply(Matrix4::identity());
  EXPECT_EQ(m, kSample);
}

TEST(Matrix4, ProductRowByColumn) {
  const Matrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const Matrix4 b(17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);
  // The first element is row 0 of a times column 0 of b: 1 * 17 + 2 * 21 + 3 * 25 + 4 * 29 = 250.
  const Matrix4 expected(250, 260, 270, 280, 618, 644, 670, 696, 986, 1028, 1070, 1112, 1354, 1412,
                         1470, 1528);
  EXPECT_EQ(Matrix4::product(a, b), expected);
  Matrix4 m = a;
  // The receiver is the left factor, so this is a * b and not b * a.
  m.multiply(b);
  EXPECT_EQ(m, expected);
}

TEST(Matrix4, PartialSumsInDouble) {
  // 1e8 + 1 - 1e8 is 0 in float but 1 in double.
  Matrix4 a;
  a.set(1e8f, 1, -1e8f, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  Matrix4 b;
  b.set(1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1);
  // Row 0 of a meets a column of ones. Near 1e8 neighbouring floats are 8 apart, so a float sum
  // would lose the 1 before the large terms cancel.
  EXPECT_EQ(Matrix4::product(a, b).element(0, 0), 1.0f);
}

TEST(Matrix4, SelfMultiplicationUsesTheUnchangedReceiver) {
  Matrix4 m = kSample;
  // The argument is the receiver itself. Results stored before all elements have been read would
  // spoil the later sums.
  m.multiply(m);
  EXPECT_EQ(m, Matrix4::product(kSample, kSample));
}

TEST(Matrix4, RowVectorConventions) {
  Matrix4 scale2;
  scale2.set_scaling({2, 2, 2, 1});
  const Matrix4 move = translation(1, 0, 0);

  struct Case {
    const char* name;
    Matrix4 m;
    Vector3 point;
    Vector3 expected;
  };
  const Case cases[] = {
      {"translation", translation(1, 2, 3), {0, 0, 0}, {1, 2, 3}},
      {"translation of a point", translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
      {"scaling", scale2, {1, 2, 3}, {2, 4, 6}},
      // A * B applies A first: move then scale doubles the move, scale then move does not.
      {"move then scale", Matrix4::product(move, scale2), {0, 0, 0}, {2, 0, 0}},
      {"scale then move", Matrix4::product(scale2, move), {0, 0, 0}, {1, 0, 0}},
      {"move then scale, point", Matrix4::product(move, scale2), {1, 1, 1}, {4, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(transformed(c.point, c.m), c.expected);
    // The same result is expected from the copying function, from the in-place one and from a
    // Vector4 whose w is 1.
    Vector3 in_place = c.point;
    transform(in_place, c.m);
    EXPECT_EQ(in_place, c.expected);
    Vector4<float> v = Vector4<float>::from_point(c.point);
    v.transform(c.m);
    // w stays 1 because the matrices in the table all have the last column 0, 0, 0, 1.
    EXPECT_EQ(v, (Vector4<float>{c.expected.x, c.expected.y, c.expected.z, 1}));
  }
}

TEST(Matrix4, TranslateByOnTheIdentity) {
  Matrix4 m;
  m.translate_by({1, 2, 3});
  EXPECT_EQ(m, Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1));
  EXPECT_EQ((transformed({0, 0, 0}, m)), (Vector3{1, 2, 3}));
}

TEST(Matrix4, TranslateByEqualsMultiplyingByATranslation) {
  Matrix4 a = kSample;
  // On a general matrix the move is weighted by the last column of each row. Element (0, 0)
  // becomes 1.5 + 0.25 * 0.5 = 1.625, so changing just the last row would not be enough.
  a.translate_by({0.5f, -2, 3});
  Matrix4 b = kSample;
  b.multiply(Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, -2, 3, 1));
  EXPECT_EQ(a, b);
}

TEST(Matrix4, TranslateByThenScaleByScalesTheTranslation) {
  const Vector3 t{1.5f, -2, 4};
  Matrix4 m;
  m.translate_by(t);
  // from_point sets the fourth factor to 1, so the last column is left as it is.
  m.scale_by(Vector4<float>::from_point(2, 2, 2));
  EXPECT_EQ((transformed({0, 0, 0}, m)), (Vector3{3, -4, 8}));
}

TEST(Matrix4, ScaleByMultipliesColumns) {
  Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  // Factor c multiplies column c: the first row 1, 2, 3, 4 turns into 2, 6, 12, 20.
  m.scale_by({2, 3, 4, 5});
  EXPECT_EQ(m, Matrix4(2, 6, 12, 20, 10, 18, 28, 40, 18, 30, 44, 60, 26, 42, 60, 80));
}

TEST(Matrix4, IsIdentityExactly) {
  struct Case {
    const char* name;
    int index;
    float value;
    bool identity;
  };
  // The check has no tolerance: even the smallest positive float off the diagonal counts as a
  // difference. Negative zero passes because it compares equal to zero.
  const Case cases[] = {
      {"identity", 0, 1.0f, true},
      {"element 5 is 1.0000001", 5, 1.0000001f, false},
      {"element 0 is 0.9999999", 0, 0.9999999f, false},
      {"translation 1e-30", 12, 1e-30f, false},
      {"element 3 is 1e-45", 3, 1e-45f, false},
      {"element 15 is 0", 15, 0.0f, false},
      {"negative zero equals zero", 1, -0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix4 m;
    // Each case starts from a new identity and changes one element, so a failure points at that
    // element.
    m[static_cast<std::size_t>(c.index)] = c.value;
    EXPECT_EQ(m.is_identity(), c.identity);
  }
  EXPECT_FALSE(kSample.is_identity());
}

TEST(Vector4, TransformOfTheOriginPointReturnsTheLastRow) {
  Vector4<float> v{0, 0, 0, 1};
  v.transform(kSample);
  EXPECT_EQ(v, (Vector4<float>{10, -11, 12, 1}));

  Vector4<float> w;
  // With w = 0 the last row has no effect, so the result is row 0, including its fourth element.
  w.set(1, 0, 0, 0);
  w.transform(kSample);
  EXPECT_EQ(w, (Vector4<float>{1.5f, -2, 3, 0.25f}));
}

TEST(Vector4, FromPoint) {
  EXPECT_EQ(Vector4<float>::from_point(1, 2, 3), (Vector4<float>{1, 2, 3, 1}));
  EXPECT_EQ((Vector4<float>::from_point(Vector3{4, 5, 6})), (Vector4<float>{4, 5, 6, 1}));
}

TEST(Vector3, RotatedTranslatedTransformed) {
  const Vector3 v{1, 2, 3};
  // Row (1, 2, 3) times the upper-left block of kSample.
  const Vector3 r{1.5f + 8 + 21, -2 + 11 + 24, 3 - 12 + 29.25f};
  // Only the upper-left block is used: x is 1 * 1.5 + 2 * 4 + 3 * 7 = 30.5, without the 10 of the
  // last row.
  EXPECT_EQ(rotated(v, kSample), r);
  EXPECT_EQ(translated(v, kSample), (Vector3{11, -9, 15}));
  // The block is applied first and the last row added after. The fourth coordinate would be 0.25 -
  // 3 + 1 = -1.75 here, and the result is not divided by it.
  EXPECT_EQ(transformed(v, kSample), (r + Vector3{10, -11, 12}));
}

}  // namespace
}  // namespace varok::math
